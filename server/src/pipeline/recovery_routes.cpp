/*
 * Exposes document retry and dismissal, the case integrity reports and the bulk recoveries over
 * HTTP. Handlers for one document or case first resolve the path id to something the caller can
 * see, because the recovery functions they call don't check access themselves. The portfolio
 * handlers have no id to resolve and pass on the principal, by which the work is narrowed to
 * visible cases. Check and work use the same leased connection.
 */
#include "pipeline/recovery_routes.hpp"

#include "auth/access.hpp"
#include "documents/visible.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "pipeline/recovery.hpp"
#include "pipeline/recovery_store.hpp"

namespace merid::server::pipeline {

using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr std::string_view kDocumentNotFound = "Document not found";

// The same message serves for the path id and for the visibility lookup, so a caller can't tell a
// hidden document from a missing one. Both document handlers depend on this step.
std::int64_t visible_document_id(store::Connection& c, const Request& req) {
    const auto id = http::path_id(req, "document_id", kDocumentNotFound);
    return http::take(documents::visible_document(c, *req.principal, id)).id;
}

Response retry(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = visible_document_id(*conn, req);
    return http::json_reply(200, retry_document(*conn, id));
}

// Named apart from `dismiss` because a function of that name in this unnamed namespace would hide
// the one called below.
Response dismiss_route(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = visible_document_id(*conn, req);
    return http::json_reply(200, dismiss(*conn, id, req.principal->user_id));
}

Response integrity(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    auto counts = count_outcomes(case_outcomes(*conn, case_id));
    // The outcome counts don't supply the time of last activity here; it is read separately and
    // added before the reply.
    counts.last_activity = last_activity(*conn, case_id);
    return http::json_reply(200, counts);
}

Response breakdown(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, break_down(case_outcomes(*conn, case_id)));
}

Response failures(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, failure_lists(case_outcomes(*conn, case_id)));
}

Response retry_case(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, retry_case_failures(*conn, case_id));
}

Response preview(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return http::json_reply(200, preview_recovery(*conn, *req.principal));
}

Response start(app::Services& s, Request& req) {
    bool include_empty_ocr = true;
    // The body is optional: an empty or blank one skips parsing and keeps the default of true. Any
    // other body is parsed as an object, and leaving the field out also means true.
    if (req.body.find_first_not_of(" \t\r\n") != std::string::npos) {
        const auto body = http::parse_object_body(req.body);
        include_empty_ocr = http::optional_bool(body, "include_empty_ocr").value_or(true);
    }
    // Leased only after the body has been read, so a malformed request doesn't occupy a
    // connection.
    auto conn = s.db->lease();
    return http::json_reply(200, start_recovery(*conn, *req.principal, include_empty_ocr));
}

}  // namespace

void register_recovery_routes(http::Router& r, app::Services& s) {
    // Viewers may read a case's integrity and failure reports; every route that retries, dismisses
    // or previews recovery is kept to admins and attorneys.
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    const auto case_writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    const auto document_writers =
        http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Document);
    // These routes name no case or document, so the scope is `Visible` and the filtering by case
    // happens in the recovery functions.
    const auto workers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Visible);
    // The placeholder must stay `document_id`, the name under which `visible_document_id` reads
    // it.
    r.add(http::Method::Post, "/api/pipeline/queue/{document_id}/retry", document_writers,
          [&s](Request& req) { return retry(s, req); });
    r.add(http::Method::Post, "/api/pipeline/queue/{document_id}/dismiss", document_writers,
          [&s](Request& req) { return dismiss_route(s, req); });
    r.add(http::Method::Get, "/api/pipeline/case/{case_id}/integrity", readers,
          [&s](Request& req) { return integrity(s, req); });
    r.add(http::Method::Get, "/api/pipeline/case/{case_id}/integrity/breakdown", readers,
          [&s](Request& req) { return breakdown(s, req); });
    r.add(http::Method::Get, "/api/pipeline/case/{case_id}/failures", readers,
          [&s](Request& req) { return failures(s, req); });
    r.add(http::Method::Post, "/api/pipeline/case/{case_id}/retry-failed", case_writers,
          [&s](Request& req) { return retry_case(s, req); });
    r.add(http::Method::Get, "/api/pipeline/portfolio/retry-preview", workers,
          [&s](Request& req) { return preview(s, req); });
    r.add(http::Method::Post, "/api/pipeline/portfolio/retry-failed", workers,
          [&s](Request& req) { return start(s, req); });
}

}  // namespace merid::server::pipeline
