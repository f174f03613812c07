/*
 * Fills the registry with small operations that settle before they return. Each one unpacks its
 * JSON arguments, calls a plain function and resolves with the result; only the command call can
 * reject. Registration replaces an earlier entry of the same name, so the order of installation
 * matters if names collide.
 */
#include "bridge/core_operations.hpp"

#include <QDir>
#include <QJsonArray>

#include "app/identity.hpp"
#include "bridge/path_ops.hpp"

namespace merid::host {

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Items that are not strings become empty strings, and a value that is not an array gives an empty
// list. The path functions skip empty parts, so ["a", 5, "b"] joins to "a/b".
QStringList string_list(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& item : value.toArray()) out.push_back(item.toString());
    return out;
}

// The closure stores only the view, so the characters must outlive the registry.
Operation constant(std::string_view value) {
    return
        [value](const QJsonObject&, SettlementPtr settlement) { settlement->resolve(text(value)); };
}

// Adapts a function from path to path into an operation; an absent "path" reaches the function as
// an empty string.
Operation on_path(QString (*function)(const QString&)) {
    return [function](const QJsonObject& args, SettlementPtr settlement) {
        settlement->resolve(function(args.value(QStringLiteral("path")).toString()));
    };
}

}  // namespace

void install_core_operations(OperationRegistry& registry, CommandHandler commands) {
    registry.add("app.name", constant(identity::product_name));
    registry.add("app.version", constant(identity::version));
    registry.add("app.identifier", constant(identity::bundle_identifier));
    registry.add("core.invoke", [commands = std::move(commands)](const QJsonObject& args,
                                                                 SettlementPtr settlement) {
        // The handler sees a view into this local, which stays alive until the reply has been
        // built.
        const QByteArray name = args.value(QStringLiteral("command")).toString().toUtf8();
        const auto answer = commands(std::string_view(name.constData(), name.size()));
        if (!answer) {
            settlement->reject("unknown_command",
                               QStringLiteral("Unknown command: %1").arg(QString::fromUtf8(name)));
            return;
        }
        settlement->resolve(text(*answer));
    });
    registry.add("path.join", [](const QJsonObject& args, SettlementPtr settlement) {
        settlement->resolve(path_ops::join(string_list(args.value(QStringLiteral("parts")))));
    });
    // The working directory is read at each call, so relative parts follow a later change of it.
    registry.add("path.resolve", [](const QJsonObject& args, SettlementPtr settlement) {
        settlement->resolve(path_ops::resolve(string_list(args.value(QStringLiteral("parts"))),
                                              QDir::currentPath()));
    });
    // An absent suffix arrives empty, and then nothing is cut from the name.
    registry.add("path.basename", [](const QJsonObject& args, SettlementPtr settlement) {
        settlement->resolve(path_ops::basename(args.value(QStringLiteral("path")).toString(),
                                               args.value(QStringLiteral("suffix")).toString()));
    });
    registry.add("path.dirname", on_path(&path_ops::dirname));
    registry.add("path.extname", on_path(&path_ops::extname));
    registry.add("path.normalize", on_path(&path_ops::normalize));
}

}  // namespace merid::host
