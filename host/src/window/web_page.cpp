#include "window/web_page.hpp"

#include <QWebEngineSettings>

namespace merid::host {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    // Scripts may not even ask for a window without a user gesture; with one, createWindow
    // refuses.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    return nullptr;
}

}  // namespace merid::host
