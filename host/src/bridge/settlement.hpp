#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <memory>
#include <string_view>

namespace merid::host {

// The one answer a bridge call receives. Settles exactly once: resolve or reject, and when it
// is dropped without either (an operation that ended without answering) it rejects itself, so
// the page's promise never hangs.
class Settlement {
public:
    using Sink = std::function<void(const QJsonObject& reply)>;

    Settlement(QString id, Sink sink);
    ~Settlement();
    Settlement(const Settlement&) = delete;
    Settlement& operator=(const Settlement&) = delete;

    void resolve(const QJsonValue& value);
    void reject(std::string_view code, const QString& message);
    bool settled() const noexcept { return settled_; }

private:
    QString id_;
    Sink sink_;
    bool settled_ = false;
};

using SettlementPtr = std::shared_ptr<Settlement>;

}  // namespace merid::host
