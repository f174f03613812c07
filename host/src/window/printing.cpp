/*
 * Carries a page's print request to a replaceable route and holds a busy flag until that route
 * calls done.
 */
#include "window/printing.hpp"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineView>
#include <memory>

namespace merid::host {

PrintRoute print_with_dialog() {
    return [](QWebEngineView& view, std::function<void()> done) {
        // The printer lives until the view reports the print finished.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), &view);
        if (dialog.exec() != QDialog::Accepted) {
            done();
            return;
        }
        // The connection ends after one signal and releases its printer; a lasting one would call
        // this done again after later prints.
        QObject::connect(
            &view, &QWebEngineView::printFinished, &view,
            [printer, done = std::move(done)](bool) { done(); }, Qt::SingleShotConnection);
        view.print(printer.get());
    };
}

PrintService::PrintService(QWebEngineView& view, QObject* parent)
    : QObject(parent), view_(view), route_(print_with_dialog()) {
    connect(&view_, &QWebEngineView::printRequested, this, &PrintService::serve);
}

void PrintService::serve() {
    if (busy_ || !route_) return;
    // Set before the route runs, because a cancelled dialog calls done before route_ returns;
    // setting it afterwards would block later requests.
    busy_ = true;
    // Turns null if the service is destroyed first, so a late done touches nothing.
    QPointer<PrintService> self(this);
    route_(view_, [self] {
        if (self) self->busy_ = false;
    });
}

}  // namespace merid::host
