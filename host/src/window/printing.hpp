#pragma once

#include <QObject>
#include <functional>

class QWebEngineView;

namespace merid::host {

// What a print request of the page (window.print()) does with the view. The route calls `done`
// exactly once, when the print has finished, failed or been cancelled.
using PrintRoute = std::function<void(QWebEngineView& view, std::function<void()> done)>;

// The native route: the print dialog chooses the printer, then the view prints on it.
PrintRoute print_with_dialog();

// Serves the view's print requests through its route, one at a time: a request while a print
// is in progress is dropped.
class PrintService : public QObject {
    Q_OBJECT
public:
    PrintService(QWebEngineView& view, QObject* parent);

    void set_route(PrintRoute route) { route_ = std::move(route); }

private:
    void serve();

    QWebEngineView& view_;
    PrintRoute route_;
    bool busy_ = false;
};

}  // namespace merid::host
