/*
 * Confines the window's page: requests for new windows yield no page, and main-frame navigations
 * are sorted by the link rule into staying, opening in the system handler or being refused.
 */
#include "window/web_page.hpp"

#include <QDesktopServices>
#include <QWebEngineSettings>

#include "bridge/link_rule.hpp"
#include "bridge/page_origin.hpp"

namespace merid::host {

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    // Scripts may not even ask for a window without a user gesture; with one, createWindow
    // refuses.
    settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

QWebEnginePage* WebPage::createWindow(WebWindowType) {
    return nullptr;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // Frames inside the page skip the link rule and get Qt's default answer.
    if (!isMainFrame) return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // The byte arrays have names because the views passed below point into them and need them
    // alive during the call.
    const QByteArray origin = app_origin_.toUtf8();
    const QByteArray target_origin = origin_of(url).toUtf8();
    const QByteArray text = url.toString(QUrl::FullyEncoded).toUtf8();
    switch (main_frame_navigation(std::string_view(origin.constData(), origin.size()),
                                  std::string_view(target_origin.constData(), target_origin.size()),
                                  std::string_view(text.constData(), text.size()))) {
        case Navigation::Stay:
            return QWebEnginePage::acceptNavigationRequest(url, type, true);
        case Navigation::OpenInSystem:
            QDesktopServices::openUrl(url);
            return false;
        case Navigation::Refuse:
            return false;
    }
    // Reached only by a value outside the three cases, which is refused as well.
    return false;
}

}  // namespace merid::host
