#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace merid::host {

// The page's origin in the release build: the interface loads merid://app/index.html.
inline constexpr char app_scheme_name[] = "merid";
inline constexpr char app_scheme_host[] = "app";

QUrl app_url(const QString& path_and_query = QStringLiteral("/index.html"));

// The table key a request asks for: the decoded path (query and fragment dropped), with a
// leading "/".
QByteArray request_path(const QUrl& url);
QString app_origin();

// Declares the scheme as secure, CORS-enabled and host-syntax. Must run before the
// application object exists.
void register_app_scheme();

}  // namespace merid::host
