/*
 * Builds and takes apart the addresses of the app scheme and registers it with the web engine.
 * Page address and origin come from the same two constants, so they cannot drift apart.
 */
#include "assets/app_scheme.hpp"

#include <QWebEngineUrlScheme>

namespace merid::host {

QUrl app_url(const QString& path_and_query) {
    return QUrl(
        QStringLiteral("%1://%2%3")
            .arg(QLatin1String(app_scheme_name), QLatin1String(app_scheme_host), path_and_query));
}

QByteArray request_path(const QUrl& url) {
    QByteArray path = url.path(QUrl::FullyDecoded).toUtf8();
    if (!path.startsWith('/')) path.prepend('/');
    return path;
}

QString app_origin() {
    return QStringLiteral("%1://%2").arg(QLatin1String(app_scheme_name),
                                         QLatin1String(app_scheme_host));
}

void register_app_scheme() {
    QWebEngineUrlScheme scheme(app_scheme_name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace merid::host
