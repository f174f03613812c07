// The variable is read by the host process only; this file is compiled into the test
// executables alone.

#include "scripted/scripted_print.hpp"

#include <QString>
#include <QWebEngineView>
#include <cstdlib>

namespace merid::host::testing {

PrintRoute scripted_print_route() {
    const char* value = std::getenv("MERID_TEST_PRINT_PDF");
    if (value == nullptr || *value == '\0') return print_with_dialog();
    const QString path = QString::fromLocal8Bit(value);
    return [path](QWebEngineView& view, std::function<void()> done) {
        QObject::connect(
            &view, &QWebEngineView::pdfPrintingFinished, &view,
            [done = std::move(done)](const QString&, bool) { done(); }, Qt::SingleShotConnection);
        view.printToPdf(path);
    };
}

}  // namespace merid::host::testing
