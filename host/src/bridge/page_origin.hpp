#pragma once

#include <QString>
#include <QUrl>

namespace merid::host {

// scheme://host[:port] of an address, or empty when it has no host.
inline QString origin_of(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return {};
    QString origin = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() != -1) origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

}  // namespace merid::host
