/*
 * Fills the window's menu bar and wires the items to the window, the web view's page or the
 * application. The editing items share one helper, while the others are connected directly. The
 * page and the window state are looked up when an item is triggered, not when the menus are built.
 */
#include "window/standard_menu.hpp"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWebEngineView>

namespace merid::host {

namespace {

// Passing the view as context drops the connection when the view is destroyed, so the captured
// reference is not used after that. Calling page() on each trigger lets a page set later receive
// the action.
void add_page_action(QMenu& menu, QWebEngineView& view, const QString& text,
                     QKeySequence::StandardKey key, QWebEnginePage::WebAction action) {
    QAction* item = menu.addAction(text);
    item->setShortcut(key);
    QObject::connect(item, &QAction::triggered, &view,
                     [&view, action] { view.page()->triggerAction(action); });
}

}  // namespace

void install_standard_menu(QMainWindow& window, QWebEngineView& view) {
    QMenuBar* bar = window.menuBar();

    // On macOS, Qt moves Quit into the application menu, which also carries the system's
    // Services, Hide, Hide Others and Show All items.
    QMenu* file = bar->addMenu(QObject::tr("&File"));
    QAction* close = file->addAction(QObject::tr("Close Window"));
    close->setShortcut(QKeySequence::Close);
    QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
    QAction* quit = file->addAction(QObject::tr("Quit"));
    quit->setShortcut(QKeySequence::Quit);
    // The explicit role marks this item for the move on macOS, whatever its translated text is.
    quit->setMenuRole(QAction::QuitRole);
    // Closing the windows instead of quitting outright gives each one a close event that it can
    // refuse.
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    QMenu* edit = bar->addMenu(QObject::tr("&Edit"));
    add_page_action(*edit, view, QObject::tr("Undo"), QKeySequence::Undo, QWebEnginePage::Undo);
    add_page_action(*edit, view, QObject::tr("Redo"), QKeySequence::Redo, QWebEnginePage::Redo);
    edit->addSeparator();
    add_page_action(*edit, view, QObject::tr("Cut"), QKeySequence::Cut, QWebEnginePage::Cut);
    add_page_action(*edit, view, QObject::tr("Copy"), QKeySequence::Copy, QWebEnginePage::Copy);
    add_page_action(*edit, view, QObject::tr("Paste"), QKeySequence::Paste, QWebEnginePage::Paste);
    add_page_action(*edit, view, QObject::tr("Select All"), QKeySequence::SelectAll,
                    QWebEnginePage::SelectAll);

    QMenu* view_menu = bar->addMenu(QObject::tr("&View"));
    QAction* full_screen = view_menu->addAction(QObject::tr("Toggle Full Screen"));
    full_screen->setShortcut(QKeySequence::FullScreen);
    QObject::connect(full_screen, &QAction::triggered, &window, [&window] {
        // XOR flips only the full-screen bit: a maximized window goes from state 2 to 6 and back
        // to 2, so it is still maximized afterwards.
        window.setWindowState(window.windowState() ^ Qt::WindowFullScreen);
    });

    QMenu* window_menu = bar->addMenu(QObject::tr("&Window"));
    QAction* minimize = window_menu->addAction(QObject::tr("Minimize"));
    // Qt maps CTRL to the Command key on macOS.
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    QObject::connect(minimize, &QAction::triggered, &window, &QWidget::showMinimized);
    QAction* zoom = window_menu->addAction(QObject::tr("Zoom"));
    QObject::connect(zoom, &QAction::triggered, &window, [&window] {
        // Flips the maximized bit alone, so a second Zoom undoes the first.
        window.setWindowState(window.windowState() ^ Qt::WindowMaximized);
    });
}

}  // namespace merid::host
