#include "cases/routes.hpp"

#include "auth/access.hpp"
#include "cases/store.hpp"
#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::cases {

using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr std::int64_t kMaxListLimit = 10000;
constexpr const char* kCaseNotFound = "Case not found";

Response list(app::Services& s, Request& req) {
    CaseListFilter f;
    f.limit = http::query_int(req, "limit", 500, 1, kMaxListLimit);
    f.search = http::query_text(req, "search");
    f.county = http::query_text(req, "county");
    f.case_stage = http::query_text(req, "case_stage");
    f.include_skeleton = http::query_flag(req, "include_skeleton", false);
    auto conn = s.db->lease();
    json::object body;
    body["cases"] = list_cases(*conn, *req.principal, f);
    return http::json_response(200, json::serialize(body));
}

Response update(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "case_id", kCaseNotFound);
    auto body = http::parse_object_body(req.body);
    for (const auto& member : body) {
        if (member.key() != "is_priority") {
            http::fail(422, "Only `is_priority` can be changed here.");
        }
    }
    auto value = http::optional_bool(body, "is_priority");
    if (!value) http::fail(422, "`is_priority` must be true or false.");
    auto conn = s.db->lease();
    if (!case_list_record(*conn, *req.principal, id)) http::fail(404, kCaseNotFound);
    set_priority(*conn, id, *value);
    return http::json_response(200, json::serialize(*case_list_record(*conn, *req.principal, id)));
}

}  // namespace

void register_case_routes(http::Router& r, app::Services& s) {
    const auto readers = http::Access::only({Role::Admin, Role::Attorney, Role::Viewer});
    const auto writers = http::Access::only({Role::Admin, Role::Attorney});
    r.add(http::Method::Get, "/api/cases", readers, [&s](Request& req) { return list(s, req); });
    r.add(http::Method::Patch, "/api/cases/{case_id}", writers,
          [&s](Request& req) { return update(s, req); });
}

}  // namespace merid::server::cases
