#pragma once

#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <functional>
#include <string>

#include "bridge/operation_registry.hpp"
#include "bridge/read_scope.hpp"

namespace merid::host {

// The object the page's bridge script talks to over the web channel. Every call carries an id
// and settles exactly once through settled(): unknown operations, calls that the permission
// table does not grant to this window and origin, and paths outside the read scope are
// rejected with a code and a message the page can show.
class BridgeEndpoint : public QObject {
    Q_OBJECT
public:
    // page_url: the address of the document currently in the window's page.
    BridgeEndpoint(std::string window_label, std::function<QUrl()> page_url, QString content_origin,
                   const OperationRegistry& registry, ReadScope& scope, QObject* parent);

    // message: {"id": string, "op": string, "args": object}
    Q_INVOKABLE void call(const QJsonObject& message);

signals:
    // reply: {"id", "ok": true, "value"} or {"id", "ok": false, "error": {"code", "message"}}
    void settled(const QJsonObject& reply);

private:
    void dispatch(const QString& op, QJsonObject args, const SettlementPtr& settlement);

    std::string window_label_;
    std::function<QUrl()> page_url_;
    QString content_origin_;
    const OperationRegistry& registry_;
    ReadScope& scope_;
};

}  // namespace merid::host
