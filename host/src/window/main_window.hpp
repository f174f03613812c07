#pragma once

#include <QMainWindow>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "app/context.hpp"
#include "window/downloads.hpp"
#include "window/printing.hpp"
#include "window/web_page.hpp"

namespace merid::host {

// The application window: one web view filling it, the standard menus, the configured title
// and inner size. Its page never changes the window title. Downloads of its profile go to the
// user's Downloads folder; the page's print requests go to the print route (the print dialog
// unless another is set).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(const WindowConfig& config, QWebEngineProfile& profile);

    std::string_view label() const noexcept { return label_; }
    WebPage& page() noexcept { return *page_; }
    QWebEngineView& view() noexcept { return *view_; }
    void set_print_route(PrintRoute route) { printing_->set_route(std::move(route)); }

    // Loads the content and shows the window as configured (visible, focused).
    void open(const QUrl& content, const WindowConfig& config);

private:
    std::string_view label_;
    QWebEngineView* view_;  // child widgets, owned by the window
    WebPage* page_;
    DownloadSaver* downloads_;
    PrintService* printing_;
};

}  // namespace merid::host
