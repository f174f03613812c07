/*
 * Builds the single reply of a bridge call and hands it to the sink; whichever of resolve, reject
 * or destruction comes first decides its content.
 */
#include "bridge/settlement.hpp"

namespace merid::host {

Settlement::Settlement(QString id, Sink sink) : id_(std::move(id)), sink_(std::move(sink)) {}

Settlement::~Settlement() {
    // The sink can run here, so whatever it refers to must outlive this object.
    if (!settled_) reject("aborted", QStringLiteral("The operation ended without a result"));
}

void Settlement::resolve(const QJsonValue& value) {
    if (settled_) return;
    // Set before the sink runs, so a sink that calls back into this object cannot send a second
    // reply.
    settled_ = true;
    sink_(QJsonObject{{QStringLiteral("id"), id_},
                      {QStringLiteral("ok"), true},
                      {QStringLiteral("value"), value}});
}

void Settlement::reject(std::string_view code, const QString& message) {
    if (settled_) return;
    settled_ = true;
    const QJsonObject error{{QStringLiteral("code"),
                             QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()))},
                            {QStringLiteral("message"), message}};
    sink_(QJsonObject{{QStringLiteral("id"), id_},
                      {QStringLiteral("ok"), false},
                      {QStringLiteral("error"), error}});
}

}  // namespace merid::host
