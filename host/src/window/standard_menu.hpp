#pragma once

class QMainWindow;
class QWebEngineView;

namespace merid::host {

// The platform's standard application, edit, view and window menus with their usual
// shortcuts, acting on the window and its web view. No items of the product's own.
void install_standard_menu(QMainWindow& window, QWebEngineView& view);

}  // namespace merid::host
