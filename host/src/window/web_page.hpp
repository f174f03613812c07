#pragma once

#include <QWebEnginePage>

namespace merid::host {

// The page of the window `main`. It can never open another window or web view: window.open,
// target="_blank" navigations and "open in new window" all end here and create nothing.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, QObject* parent);

    // Keeps the page on `origin`: a navigation elsewhere opens in the system handler (web, mail
    // and telephone addresses) or is refused, and the app stays loaded. Empty: no restriction.
    void keep_on_origin(QString origin) { app_origin_ = std::move(origin); }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QString app_origin_;
};

}  // namespace merid::host
