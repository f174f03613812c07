/*
 * Carries a page's call from JSON message to native operation and sends the reply back as a
 * signal. Each call gets a shared settlement, which passes through the lookup, the permission
 * check and, where the permission asks for it, the path check before the operation receives it. An
 * operation may hold on to the settlement and answer after the call has returned.
 */
#include "bridge/bridge_endpoint.hpp"

#include <QPointer>
#include <exception>

#include "bridge/page_origin.hpp"
#include "bridge/permissions.hpp"

namespace merid::host {

BridgeEndpoint::BridgeEndpoint(std::string window_label, std::function<QUrl()> page_url,
                               QString content_origin, const OperationRegistry& registry,
                               ReadScope& scope, QObject* parent)
    : QObject(parent),
      window_label_(std::move(window_label)),
      page_url_(std::move(page_url)),
      content_origin_(std::move(content_origin)),
      registry_(registry),
      scope_(scope) {}

void BridgeEndpoint::call(const QJsonObject& message) {
    // A dialog can settle long after this returns, so the reply callback holds a guarded pointer
    // and drops the reply if the endpoint has been destroyed.
    QPointer<BridgeEndpoint> self(this);
    auto settlement = std::make_shared<Settlement>(message.value(QStringLiteral("id")).toString(),
                                                   [self](const QJsonObject& reply) {
                                                       if (self) emit self->settled(reply);
                                                   });
    try {
        // Fields that are absent or of another type turn into an empty string or an empty object
        // here, so dispatch needs no separate shape check.
        dispatch(message.value(QStringLiteral("op")).toString(),
                 message.value(QStringLiteral("args")).toObject(), settlement);
    } catch (const std::exception& e) {
        // Exceptions stop here and become a reply, so that they do not unwind into the web
        // channel's code.
        settlement->reject("internal", QString::fromUtf8(e.what()));
    }
}

void BridgeEndpoint::dispatch(const QString& op, QJsonObject args,
                              const SettlementPtr& settlement) {
    // The string views below borrow from these byte arrays, which therefore need to be named
    // locals that last through the lookups.
    const QByteArray name = op.toUtf8();
    const Operation* operation = registry_.find(std::string_view(name.constData(), name.size()));
    if (operation == nullptr) {
        settlement->reject("unknown_operation", QStringLiteral("Unknown operation: %1").arg(op));
        return;
    }
    // The origin is computed anew for each call, because the page may have navigated since the
    // bridge was attached.
    const QByteArray origin = origin_of(page_url_()).toUtf8();
    const QByteArray content_origin = content_origin_.toUtf8();
    const Permission* permission =
        find_permission(std::string_view(name.constData(), name.size()),
                        {window_label_, std::string_view(origin.constData(), origin.size())},
                        std::string_view(content_origin.constData(), content_origin.size()));
    if (permission == nullptr) {
        settlement->reject("denied", QStringLiteral("Operation not permitted: %1").arg(op));
        return;
    }
    if (permission->scope == ScopeRule::read_scope) {
        const QString path = args.value(QStringLiteral("path")).toString();
        if (path.isEmpty()) {
            settlement->reject("invalid_argument", QStringLiteral("%1 needs a path").arg(op));
            return;
        }
        const ScopeCheck check = scope_.check(path);
        if (check.verdict == ScopeVerdict::outside) {
            settlement->reject(
                "scope",
                QStringLiteral("Path is outside the folders this app may read: %1").arg(path));
            return;
        }
        if (check.verdict == ScopeVerdict::not_found) {
            settlement->reject("not_found", QStringLiteral("No such file or folder: %1").arg(path));
            return;
        }
        // The operation works on the path that the check produced, not on the text the page sent.
        // This is why args is taken by value.
        args.insert(QStringLiteral("path"), check.canonical_path);
    }
    (*operation)(args, settlement);
}

}  // namespace merid::host
