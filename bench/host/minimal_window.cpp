// The smallest Qt WebEngine window: one view of 1400 x 900 on a short static page, or on the
// address given as the last argument. The baseline merid-desktop's start-up and memory are held
// against.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

namespace {

constexpr char static_page[] = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Static page</title></head>
<body><h1>Static page</h1><p>A minimal Qt WebEngine window.</p></body></html>
)";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own arguments out of argv
    const QStringList args = QApplication::arguments();
    QWebEngineView view;
    view.resize(1400, 900);
    if (args.size() > 1) {
        view.load(QUrl::fromUserInput(args.last()));
    } else {
        view.setHtml(QString::fromUtf8(static_page), QUrl(QStringLiteral("about:blank")));
    }
    view.show();
    return QApplication::exec();
}
