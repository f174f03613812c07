/*
 * Assembles the window around one web view and leaves loading and showing to open(), so the page
 * and print route can be adjusted in between.
 */
#include "window/main_window.hpp"

#include "window/standard_menu.hpp"

namespace merid::host {

// view_ is declared before page_ and printing_ because both are built from it.
MainWindow::MainWindow(const WindowConfig& config, QWebEngineProfile& profile)
    : label_(config.label),
      view_(new QWebEngineView(this)),
      page_(new WebPage(&profile, view_)),
      downloads_(new DownloadSaver(profile, this)),
      printing_(new PrintService(*view_, this)) {
    setObjectName(
        QString::fromUtf8(config.label.data(), static_cast<qsizetype>(config.label.size())));
    setWindowTitle(config.title);
    if (!config.decorations) setWindowFlag(Qt::FramelessWindowHint);
    view_->setPage(page_);
    setCentralWidget(view_);
    install_standard_menu(*this, *view_);
    resize(config.inner_size);
    // A fixed size sets the minimum and maximum alike, overriding later resizing.
    if (!config.resizable) setFixedSize(config.inner_size);
}

void MainWindow::open(const QUrl& content, const WindowConfig& config) {
    page_->load(content);
    // A window configured as hidden still loads its content.
    if (!config.visible) return;
    show();
    if (config.focus) {
        raise();
        activateWindow();
        view_->setFocus();
    }
}

}  // namespace merid::host
