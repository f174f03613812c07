#pragma once

#include <QWebEnginePage>

namespace merid::host {

// The page of the window `main`. It can never open another window or web view: window.open,
// target="_blank" navigations and "open in new window" all end here and create nothing.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(QWebEngineProfile* profile, QObject* parent);

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace merid::host
