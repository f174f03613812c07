/*
 * Serves the case endpoints by turning requests into calls on the case store and the results into
 * JSON. Each handler validates its input, leases a connection, settles which case the caller may
 * see and only then reads or writes. That order matters because the functions that load details,
 * set priority or apply corrections take a bare case id and do not check access.
 * register_case_routes binds the handlers to paths and to the roles allowed on them.
 */
#include "cases/routes.hpp"

#include "auth/access.hpp"
#include "cases/corrections.hpp"
#include "cases/detail.hpp"
#include "cases/store.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::cases {

using http::Request;
using http::Response;
using http::Role;
namespace json = boost::json;

namespace {

constexpr std::int64_t kMaxListLimit = 10000;
constexpr const char* kCaseNotFound = "Case not found";

Response list(app::Services& s, Request& req) {
    CaseListFilter f;
    // 500 is the default when no limit is given, with 1 and kMaxListLimit as the bounds.
    f.limit = http::query_int(req, "limit", 500, 1, kMaxListLimit);
    f.search = http::query_text(req, "search");
    f.county = http::query_text(req, "county");
    f.case_stage = http::query_text(req, "case_stage");
    f.include_skeleton = http::query_flag(req, "include_skeleton", false);
    auto conn = s.db->lease();
    json::object body;
    body["cases"] = json::value_from(list_cases(*conn, *req.principal, f));
    return http::json_response(200, json::serialize(body));
}

Response update(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "case_id", kCaseNotFound);
    auto body = http::parse_object_body(req.body);
    // Unknown members are refused before anything is written, so a mixed body is not half applied.
    // An empty object passes this loop and is caught by the missing value below.
    for (const auto& member : body) {
        if (member.key() != "is_priority") {
            http::fail(422, "Only `is_priority` can be changed here.");
        }
    }
    auto value = http::optional_bool(body, "is_priority");
    if (!value) http::fail(422, "`is_priority` must be true or false.");
    auto conn = s.db->lease();
    // find_case applies the caller's scope and set_priority does not, so this must come first. A
    // case outside the scope gets the same 404 as one that does not exist.
    if (!find_case(*conn, *req.principal, id)) http::fail(404, kCaseNotFound);
    set_priority(*conn, id, *value);
    // Read again after the update so the reply shows the stored flag and new order-relevant state,
    // not the values from before.
    return http::json_reply(200, *find_case(*conn, *req.principal, id));
}

Response detail(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, http::take(case_detail(*conn, id)));
}

Response correct(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    FieldCorrection f;
    f.field = http::require_string(body, "field");
    auto it = body.find("value");
    if (it == body.end() || !it->value().is_string()) http::fail(422, "`value` must be text.");
    f.value = std::string(it->value().as_string());
    // Trims both ends: "  Kings " has its first letter at 2 and its last at 6, so 6 - 2 + 1 = 5
    // characters are kept. A value of blanks alone becomes empty, which correct_field then
    // refuses.
    const auto b = f.value.find_first_not_of(" \t\r\n");
    f.value = b == std::string::npos
                  ? std::string()
                  : f.value.substr(b, f.value.find_last_not_of(" \t\r\n") - b + 1);
    // A null id counts as no source. A number with a fraction, such as 5.0, parses as a double and
    // fails the is_int64 test.
    if (auto d = body.find("source_document_id"); d != body.end() && !d->value().is_null()) {
        if (!d->value().is_int64() || d->value().as_int64() <= 0) {
            http::fail(422, "`source_document_id` must be a document id.");
        }
        f.source_document_id = d->value().as_int64();
    }
    // An empty note is stored as no note; the limit is in bytes.
    if (auto n = http::optional_string(body, "source_note"); n && !n->empty()) {
        if (n->size() > 4000) http::fail(422, "`source_note` is too long.");
        f.source_note = *n;
    }
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    const auto applied = http::take(correct_field(*conn, id, req.principal->user_id, f));
    return http::json_reply(200, applied);
}

Response since_briefing(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, new_since_briefing(*conn, id));
}

}  // namespace

void register_case_routes(http::Router& r, app::Services& s) {
    // Viewer is in this set but not in `writers`, which is what keeps that role from changing
    // cases.
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    // No case id appears in this path, so it uses the Visible scope, and list_cases narrows the
    // rows by principal. The handlers hold `s` by reference, so it must outlive the router.
    r.add(http::Method::Get, "/api/cases",
          http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Visible),
          [&s](Request& req) { return list(s, req); });
    r.add(http::Method::Patch, "/api/cases/{case_id}", writers,
          [&s](Request& req) { return update(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}", readers,
          [&s](Request& req) { return detail(s, req); });
    r.add(http::Method::Patch, "/api/cases/{case_id}/fields", writers,
          [&s](Request& req) { return correct(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/new-since-briefing", readers,
          [&s](Request& req) { return since_briefing(s, req); });
}

}  // namespace merid::server::cases
