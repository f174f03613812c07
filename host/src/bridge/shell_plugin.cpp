// Shell plug-in: opens web, mail and telephone addresses with the system's default handler.
// Its page-side half is the click handler in bridge.js.

#include <QDesktopServices>
#include <QUrl>

#include "bridge/link_rule.hpp"
#include "bridge/operation_registry.hpp"

namespace merid::host {

namespace {

void open(const QJsonObject& args, SettlementPtr settlement) {
    const QString url = args.value(QStringLiteral("url")).toString();
    const QByteArray text = url.toUtf8();
    const QUrl parsed(url, QUrl::StrictMode);
    if (!is_shell_openable(std::string_view(text.constData(), text.size())) || !parsed.isValid()) {
        settlement->reject("denied", QStringLiteral("Only http, https, mailto and tel addresses "
                                                    "open in the system handler"));
        return;
    }
    if (!QDesktopServices::openUrl(parsed)) {
        settlement->reject("io", QStringLiteral("The system could not open %1").arg(url));
        return;
    }
    settlement->resolve(QJsonValue::Null);
}

void install(OperationRegistry& registry, PluginHost&) {
    registry.add("shell.open", &open);
}

}  // namespace

Plugin shell_plugin() {
    return {"shell", &install};
}

}  // namespace merid::host
