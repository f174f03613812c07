/*
 * Turns the review queue's HTTP requests into calls on the review functions and their results into
 * JSON. Each handler leases its own database connection. A decision takes one of two paths: a
 * corrected type goes through the documents module, while a plain approval or rejection is written
 * by `decide_review`. Both answer 409 when the document is not waiting.
 */
#include "pipeline/review_routes.hpp"

#include "auth/access.hpp"
#include "documents/retype.hpp"
#include "documents/visible.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "pipeline/review.hpp"
#include "pipeline/taxonomy.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr std::string_view kDocumentNotFound = "Document not found";

Response list(app::Services& s, Request& req) {
    const auto limit = http::query_int(req, "limit", 50, 1, 500);
    auto conn = s.db->lease();
    // The alias `c` must match the one that `review_items` gives the cases table.
    const auto items = review_items(*conn, auth::case_scope(*req.principal, "c"), limit);
    json::array out;
    for (const auto& i : items) out.push_back(json::value_from(i));
    return http::json_response(200, json::serialize(out));
}

// The corrected type of the body's `corrections`, if it names one; null or an object without
// one corrects nothing.
std::optional<std::string> corrected_type(const json::object& body) {
    const auto* corrections = body.if_contains("corrections");
    if (!corrections || corrections->is_null()) return std::nullopt;
    if (!corrections->is_object()) http::fail(422, "`corrections` must be an object or null.");
    const auto type = http::optional_string(corrections->as_object(), "document_type");
    // Checked before any database access, so an unknown type is refused whether or not the
    // document exists.
    if (type && !is_document_type_key(*type)) http::fail(422, "Unknown document type: " + *type);
    return type;
}

Response decide(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    const auto approved = http::optional_bool(body, "approved");
    // Required even with a correction, although its value then has no effect: the decision is
    // `corrected` for true and false alike.
    if (!approved) http::fail(422, "`approved` must be true or false.");
    const auto type = corrected_type(body);
    const auto id = http::path_id(req, "document_id", kDocumentNotFound);
    auto conn = s.db->lease();
    // Access has to be settled here, because `waiting_review` and `decide_review` look a document
    // up by id alone, without regard to the caller.
    const auto d = http::take(documents::visible_document(*conn, *req.principal, id));
    const auto not_waiting = "Document #" + std::to_string(id) + " is not waiting for review.";
    json::object o;
    o["document_id"] = id;
    if (type) {
        // The correction is the viewer's own and allowed on any document; here it must answer
        // an item of the queue, which it takes out (see `documents::confirm_type`).
        if (!waiting_review(*conn, id)) http::fail(409, not_waiting);
        const auto done = documents::correct_type(*conn, d, *type, req.principal->user_id);
        o["decision"] = "corrected";
        o["document_type"] = done.document_type;
    } else {
        store::Transaction tx(*conn);
        // The update itself tests that the document is waiting, so of two people deciding the same
        // item the second gets the 409 and the first decision stands.
        if (!decide_review(*conn, id, *approved, req.principal->user_id)) {
            http::fail(409, not_waiting);
        }
        // Read before the commit, so the reply names the type that this decision left and not one
        // set by a later change.
        const auto now = documents::effective_type(*conn, id).value_or("unknown");
        tx.commit();
        o["decision"] = *approved ? "approved" : "rejected";
        o["document_type"] = now;
    }
    return http::json_response(200, json::serialize(o));
}

Response preview(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return http::json_reply(200, preview_cleanup(*conn, *req.principal));
}

Response start(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return http::json_reply(200, start_cleanup(*conn, *req.principal));
}

}  // namespace

// The handlers keep a reference to the services, which must therefore outlive the router. Only the
// decision names a document in its path and so asks for document scope; the other routes use the
// visible scope and narrow the rows by the caller's cases.
void register_review_routes(http::Router& r, app::Services& s) {
    const auto workers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Visible);
    r.add(http::Method::Get, "/api/pipeline/review", workers,
          [&s](Request& req) { return list(s, req); });
    r.add(http::Method::Patch, "/api/pipeline/review/{document_id}",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Document),
          [&s](Request& req) { return decide(s, req); });
    r.add(http::Method::Get, "/api/pipeline/review-queue/cleanup-preview", workers,
          [&s](Request& req) { return preview(s, req); });
    r.add(http::Method::Post, "/api/pipeline/review-queue/cleanup", workers,
          [&s](Request& req) { return start(s, req); });
}

}  // namespace merid::server::pipeline
