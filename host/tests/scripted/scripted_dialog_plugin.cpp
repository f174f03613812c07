// The dialog plug-in of the scripted test host: the native dialogs, except that a folder request
// of dialog.open is answered at once with the folder named by MERID_TEST_DIALOG_FOLDER (nothing,
// as a cancel, when it is unset or empty), granted to the read scope as a picked folder is. It
// lets a smoke test ingest a folder without a person at the dialog. The variable is read by the
// host process only; this file is compiled into the test executable alone.

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <cstdlib>

#include "bridge/operation_registry.hpp"
#include "scripted/scripted_dialog_plugin.hpp"

namespace merid::host::testing {

namespace {

QString scripted_folder() {
    const char* value = std::getenv("MERID_TEST_DIALOG_FOLDER");
    return value ? QString::fromLocal8Bit(value) : QString();
}

void install(OperationRegistry& registry, PluginHost& host) {
    dialog_plugin().install(registry, host);
    const Operation* native_open = registry.find("dialog.open");
    Operation fallback = native_open ? *native_open : Operation{};
    ReadScope* scope = &host.scope;
    registry.add("dialog.open",
                 [fallback, scope](const QJsonObject& args, SettlementPtr settlement) {
                     if (!args.value(QStringLiteral("directory")).toBool()) {
                         fallback(args, std::move(settlement));
                         return;
                     }
                     const QString folder = scripted_folder();
                     if (folder.isEmpty()) {
                         settlement->resolve(QJsonValue::Null);
                         return;
                     }
                     scope->grant_picked_folder(folder);
                     if (args.value(QStringLiteral("multiple")).toBool())
                         settlement->resolve(QJsonArray{folder});
                     else
                         settlement->resolve(folder);
                 });
}

}  // namespace

Plugin scripted_dialog_plugin() {
    return {"dialog", &install};
}

}  // namespace merid::host::testing
