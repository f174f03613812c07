/*
 * Answers the docket requests of one case over HTTP, from reading and refreshing to acquiring
 * filings and settling candidates. Each handler leases a connection and resolves the case through
 * visible_case before anything else, so the access check comes ahead of path ids and bodies.
 * Refresh and acquire only queue work and reply at once; a client follows progress by reading the
 * docket again. Rows and jobs live in the docket store and matching in the reconcile functions,
 * while the handlers turn their answers into JSON and status codes.
 */
#include "docket/routes.hpp"

#include "auth/access.hpp"
#include "docket/local_feed.hpp"
#include "docket/reconcile.hpp"
#include "docket/store.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "util/json_fields.hpp"

namespace merid::server::docket {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr const char* kEntryNotFound = "Docket entry not found.";
constexpr const char* kNoIndex = "This case has no index number yet.";

// Callers use the returned id for every later lookup, which keeps an entry id from another case
// out of reach. The second check covers an id that passes the access test but has no case row;
// http::fail must not return, since the value is dereferenced right after.
CaseRef visible_case(store::Connection& c, const Request& req) {
    const auto id = auth::visible_case_id(c, req);
    const auto ref = case_ref(c, id);
    if (!ref) http::fail(404, "Case not found");
    return *ref;
}

std::string configured_name(const app::Services& s) {
    return s.config.docket_provider_url.empty() ? kLocalFeedName : s.config.docket_provider_name;
}

Response read_docket(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto ref = visible_case(*conn, req);
    auto view = docket_of(*conn, ref);
    // Rows can remain from a time when the case had an index number. Without one they are withheld
    // from the reply but stay in the table.
    if (!ref.nyscef_index_number) view.entries.clear();
    // finish_sync stores the provider name and the sync time together, so until a first sync
    // completes the configured name is shown instead.
    if (view.provider_name.empty() || !view.last_synced_at) view.provider_name = configured_name(s);
    return http::json_reply(200, view);
}

json::object refresh_json(const DocketView& v) {
    json::object r;
    // The status is null when no refresh state was ever stored; the client then gets "queued"
    // rather than a null.
    r["status"] = v.refresh_status ? json::value(*v.refresh_status) : json::value("queued");
    util::put_nullable(r, "error", v.refresh_error);
    util::put_nullable(r, "progress_message", v.refresh_progress);
    return r;
}

Response refresh(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto ref = visible_case(*conn, req);
    if (!ref.nyscef_index_number) http::fail(422, kNoIndex);
    const auto job = queue_refresh(*conn, ref);
    // Read after queueing, so the reply shows the state queue_refresh just wrote. If a refresh was
    // already open, it shows that job's own progress and the same job id.
    const auto view = docket_of(*conn, ref);
    json::object out;
    out["refresh"] = refresh_json(view);
    out["job_id"] = job;
    return http::json_response(202, json::serialize(out));
}

// Gives every outcome of acquire one shape, so a client reads the same object whether work was
// started (202) or was already under way or done (200).
Response acquisition_reply(int status, const std::string& state,
                           std::optional<std::int64_t> queue_id,
                           std::optional<std::int64_t> document_id) {
    json::object a;
    a["status"] = state;
    util::put_nullable(a, "queue_id", queue_id);
    util::put_present(a, "document_id", document_id);
    json::object out;
    out["acquisition"] = std::move(a);
    return http::json_response(status, json::serialize(out));
}

// The order of the checks decides the answer: a linked document wins over a running acquisition,
// and both win over can_acquire. Pressing twice is therefore answered with the present state and
// not with an error.
Response acquire(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto ref = visible_case(*conn, req);
    const auto entry_id = http::path_id(req, "docket_entry_id", kEntryNotFound);
    const auto entry = entry_of(*conn, ref.id, entry_id);
    if (!entry) http::fail(404, kEntryNotFound);
    if (entry->linked_document_id) {
        // A document linked through a candidate may never have had an acquisition, in which case
        // the queue id is empty.
        return acquisition_reply(200, "already_acquired", latest_acquisition_id(*conn, entry->id),
                                 entry->linked_document_id);
    }
    if (entry->active()) {
        return acquisition_reply(200, *entry->acquisition_state, entry->acquisition_id,
                                 std::nullopt);
    }
    // Reached only when nothing is linked or running. An event row gets its own wording; any other
    // refusal is reported as a missing provider document.
    if (!entry->can_acquire()) {
        http::fail(409, entry->entry_kind == "event"
                            ? "This docket row is an event with no filed document to acquire."
                            : "The docket provider lists no document for this entry.");
    }
    if (const auto started = start_acquisition(*conn, *entry, req.principal->user_id)) {
        return acquisition_reply(202, "queued", *started, std::nullopt);
    }
    // Another press started it a moment ago.
    const auto now = entry_of(*conn, ref.id, entry_id);
    // `entry` was read before the other request wrote its row, so the state comes from the fresh
    // read. "queued" stands in when the row has gone or carries no acquisition state.
    return acquisition_reply(200,
                             now && now->acquisition_state ? *now->acquisition_state : "queued",
                             now ? now->acquisition_id : std::nullopt, std::nullopt);
}

Response reconcile(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto ref = visible_case(*conn, req);
    json::array out;
    for (const auto& k : reconcile_case(*conn, ref.id)) out.push_back(json::value_from(k));
    json::object body;
    body["candidates"] = std::move(out);
    return http::json_response(200, json::serialize(body));
}

// Only `document_id` is required. The other fields are passed on as sent, absent ones staying
// empty, and are judged later against the entry by the reconcile functions.
CandidateEcho read_echo(const json::object& body) {
    CandidateEcho e;
    const auto doc = http::optional_int(body, "document_id");
    if (!doc || *doc <= 0) http::fail(422, "`document_id` must be a positive document id.");
    e.document_id = *doc;
    e.candidate_key = http::optional_string(body, "candidate_key");
    e.docket_number = http::optional_int(body, "docket_number");
    e.source_case_number = http::optional_string(body, "source_case_number");
    e.docket_filed_date = http::optional_string(body, "docket_filed_date");
    e.docket_title = http::optional_string(body, "docket_title");
    e.unicourt_document_id = http::optional_string(body, "unicourt_document_id");
    return e;
}

Response link(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto ref = visible_case(*conn, req);
    const auto body = http::parse_object_body(req.body);
    const auto echo = read_echo(body);
    const auto entry_id = http::path_id(req, "docket_entry_id", kEntryNotFound);
    // The reply names the entry that was really linked, which can be a twin and so differ from the
    // id in the path.
    const auto linked =
        http::take(link_candidate(*conn, ref.id, entry_id, echo, req.principal->user_id));
    json::object out;
    out["docket_entry_id"] = linked;
    out["document_id"] = echo.document_id;
    out["status"] = "linked";
    return http::json_response(200, json::serialize(out));
}

Response decline(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto ref = visible_case(*conn, req);
    const auto body = http::parse_object_body(req.body);
    const auto echo = read_echo(body);
    const auto reason = http::optional_string(body, "reason").value_or("incorrect_match");
    // The limit counts bytes, not characters: 200 bytes pass and 201 are refused. A missing reason
    // was already replaced by "incorrect_match".
    if (reason.size() > 200) http::fail(422, "`reason` is too long.");
    const auto entry_id = http::path_id(req, "docket_entry_id", kEntryNotFound);
    http::take(decline_candidate(*conn, ref.id, entry_id, echo, reason, req.principal->user_id));
    json::object out;
    out["docket_entry_id"] = entry_id;
    out["document_id"] = echo.document_id;
    out["status"] = "declined";
    return http::json_response(200, json::serialize(out));
}

Response unlink(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto ref = visible_case(*conn, req);
    const auto entry_id = http::path_id(req, "docket_entry_id", kEntryNotFound);
    http::take(unlink_docket_entry(*conn, ref.id, entry_id, req.principal->user_id));
    json::object out;
    out["docket_entry_id"] = entry_id;
    out["status"] = "unlinked";
    return http::json_response(200, json::serialize(out));
}

}  // namespace

// The handlers hold the Services by reference, so that object must outlive the router. Reconcile
// is a GET but takes the write access, so a Viewer can read the docket and not its candidates.
void register_docket_routes(http::Router& r, app::Services& s) {
    const auto read =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    const auto write = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    r.add(http::Method::Get, "/api/cases/{case_id}/docket", read,
          [&s](Request& req) { return read_docket(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/docket/refresh", write,
          [&s](Request& req) { return refresh(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/docket/reconcile", write,
          [&s](Request& req) { return reconcile(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/docket/{docket_entry_id}/acquire", write,
          [&s](Request& req) { return acquire(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/docket/{docket_entry_id}/link", write,
          [&s](Request& req) { return link(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/docket/{docket_entry_id}/decline", write,
          [&s](Request& req) { return decline(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/docket/{docket_entry_id}/unlink", write,
          [&s](Request& req) { return unlink(s, req); });
}

}  // namespace merid::server::docket
