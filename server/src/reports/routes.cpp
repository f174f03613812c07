/*
 * Serves the report catalogue and runs one report on request, both under the same access rule. A
 * run request is checked in steps, from template to body to filters to whether the report can run,
 * and only then takes a database connection. The body sent back is the exact text `run_report`
 * produced.
 */
#include "reports/routes.hpp"

#include "http/errors.hpp"
#include "http/json.hpp"
#include "reports/catalogue.hpp"
#include "reports/runner.hpp"

namespace merid::server::reports {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

Response list(Request&) {
    return http::json_response(200, json::serialize(json::value_from(catalogue())));
}

Response run(app::Services& s, Request& req) {
    const auto* t = find_template(req.param("report_id"));
    // `t` is dereferenced further down, so this relies on `fail` not returning.
    if (!t) http::fail(404, "Report not found");
    const auto body = http::parse_object_body(req.body);
    json::object filters;
    // A missing or null `filters` leaves the object empty, which means an unfiltered run; any
    // other non-object is refused.
    if (const auto* given = body.if_contains("filters"); given && !given->is_null()) {
        if (!given->is_object()) http::fail(422, "`filters` must be an object.");
        filters = given->as_object();
    }
    const auto f = http::take(parse_filters(*t, filters));
    if (!t->runnable) http::fail(501, "This report has no data builder yet: " + t->source_summary);
    auto conn = s.db->lease();
    const auto done = http::take(run_report(*conn, *req.principal, *t, f));
    return http::json_response(200, done.body);
}

}  // namespace

void register_report_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Cfo}, http::Scope::Visible);
    r.add(http::Method::Get, "/api/reports", readers, [](Request& req) { return list(req); });
    // The handler keeps a reference to `s`, so the services must outlive the router.
    r.add(http::Method::Post, "/api/reports/{report_id}/run", readers,
          [&s](Request& req) { return run(s, req); });
}

}  // namespace merid::server::reports
