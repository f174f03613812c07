/*
 * Serves requests by turning the address into a table key, resolving it to a record, decoding that
 * record and replying from a memory buffer. Each step that fails ends the job with its own error
 * and returns, so a job gets exactly one answer.
 */
#include "assets/asset_scheme_handler.hpp"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

#include "assets/app_scheme.hpp"
#include "assets/content_type.hpp"

namespace merid::host {

// Only a reference is kept, so the table must outlive the handler.
AssetSchemeHandler::AssetSchemeHandler(const AssetTable& table, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), table_(table) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(app_scheme_host)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QByteArray path = request_path(url);
    // The view points into path, which therefore has to stay a named variable during the lookup.
    const AssetRecord* record = table_.resolve(std::string_view(path.constData(), path.size()));
    if (record == nullptr) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    std::optional<QByteArray> bytes = table_.read(*record);
    if (!bytes) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    auto* device = new QBuffer(job);  // owned by the job, which outlives the read
    device->setData(std::move(*bytes));
    device->open(QIODevice::ReadOnly);
    // The type follows the record found, not the address asked for: a request for "/settings"
    // answered by "/settings.html" is typed by the latter.
    const std::string_view type = content_type_for(record->path);
    job->reply(QByteArray(type.data(), static_cast<qsizetype>(type.size())), device);
}

}  // namespace merid::host
