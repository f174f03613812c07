/*
 * Answers the HTTP requests for reading a document and correcting its type or date. The document
 * handlers resolve the path id against the caller's principal before touching anything stored,
 * while the date handler resolves the case first and leaves the document check to correct_date.
 * Bad input ends a handler early through http::fail or http::take, so the code after such a call
 * can rely on the value. register_document_routes ties the handlers to their paths and the roles
 * allowed.
 */
#include "documents/routes.hpp"

#include <boost/json.hpp>

#include "auth/access.hpp"
#include "documents/content.hpp"
#include "documents/dating.hpp"
#include "documents/retype.hpp"
#include "documents/visible.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "pipeline/taxonomy.hpp"

namespace merid::server::documents {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr std::string_view kNotFound = "Document not found";

// The leased connection is local, so it is given back on return and is not held while
// content_response works. req.principal is dereferenced here, so it must be set before a handler
// runs.
DocumentRef visible(app::Services& s, const Request& req) {
    const auto id = http::path_id(req, "document_id", kNotFound);
    auto conn = s.db->lease();
    return http::take(visible_document(*conn, *req.principal, id));
}

Response link(app::Services& s, Request& req) {
    const auto d = visible(s, req);
    // The type and name come from the file that will be served, so they describe the rendition
    // when there is one.
    const auto served = served_file(d);
    json::object o;
    o["url"] = "/api/pipeline/document/" + std::to_string(d.id) + "/content";
    o["content_type"] = served.content_type;
    o["filename"] = served.filename;
    return http::json_response(200, json::serialize(o));
}

Response content(app::Services& s, Request& req) {
    return content_response(*s.documents, visible(s, req), req);
}

Response text(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "document_id", kNotFound);
    auto conn = s.db->lease();
    http::take(visible_document(*conn, *req.principal, id));
    const auto stored = document_text(*conn, id);
    json::object o;
    o["document_id"] = id;
    // No row, a null text and an empty text all give the placeholder, so the reader gets a
    // non-empty string in each case.
    o["text"] = !stored || stored->empty() ? std::string("[No text available]") : *stored;
    return http::json_response(200, json::serialize(o));
}

Response correct(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    const auto type = http::require_string(body, "document_type");
    // correct_type needs a known key, so this check comes before a connection is leased.
    if (!pipeline::is_document_type_key(type)) http::fail(422, "Unknown document type: " + type);
    // An absent source is accepted, but a null or a number is refused.
    if (auto src = body.find("source"); src != body.end() && !src->value().is_string()) {
        http::fail(422, "`source` must be text.");
    }
    const auto id = http::path_id(req, "document_id", kNotFound);
    auto conn = s.db->lease();
    const auto d = http::take(visible_document(*conn, *req.principal, id));
    const auto done = correct_type(*conn, d, type, req.principal->user_id);
    return http::json_response(200, json::serialize(json::value_from(done)));
}

// The case scope answers 404 only for a case the caller may not see; everything wrong with the
// document or the date is 422, so a refused date is never mistaken for a missing endpoint.
Response redate(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    const auto body = http::parse_object_body(req.body);
    auto it = body.find("document_date");
    if (it == body.end() || !it->value().is_string()) {
        http::fail(422, "`document_date` must be a date as YYYY-MM-DD.");
    }
    const std::string date(it->value().as_string());
    const auto raw = req.params.find("document_id");
    const auto document_id =
        raw == req.params.end() ? std::nullopt : http::parse_positive_id(raw->second);
    // A missing or malformed id gets the same answer as a document of another case.
    if (!document_id) http::fail(422, "That document is not part of this case.");
    const auto done =
        http::take(correct_date(*conn, case_id, *document_id, date, req.principal->user_id));
    return http::json_response(200, json::serialize(json::value_from(done)));
}

}  // namespace

// The handlers capture s by reference, so the services must outlive the router.
void register_document_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Document);
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Document);
    r.add(http::Method::Get, "/api/pipeline/document/{document_id}/url", readers,
          [&s](Request& req) { return link(s, req); });
    r.add(http::Method::Get, "/api/pipeline/document/{document_id}/content", readers,
          [&s](Request& req) { return content(s, req); });
    r.add(http::Method::Patch, "/api/pipeline/document/{document_id}/type", writers,
          [&s](Request& req) { return correct(s, req); });
    // Scoped to the case rather than the document, since the path names a case and redate resolves
    // that first.
    r.add(http::Method::Patch, "/api/cases/{case_id}/documents/{document_id}/date",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case),
          [&s](Request& req) { return redate(s, req); });
    // Of these routes, this is the one that also takes the document cookie.
    r.add(http::Method::Get, "/api/chat/document/{document_id}/text",
          readers.with_token_cookie(http::kDocumentCookie),
          [&s](Request& req) { return text(s, req); });
}

}  // namespace merid::server::documents
