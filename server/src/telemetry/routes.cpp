/*
 * Takes a batch of timing events over HTTP: the body passes the size limit, JSON parsing and
 * validation before a database connection is leased for the insert.
 */
#include "telemetry/routes.hpp"

#include "http/json.hpp"
#include "telemetry/store.hpp"
#include "telemetry/validate.hpp"

namespace merid::server::telemetry {

namespace json = boost::json;
using http::Request;
using http::Response;

namespace {

Response post_perf(app::Services& s, Request& req) {
    // A body of exactly 262,144 bytes still passes; the limit comes before the parser.
    if (req.body.size() > 256 * 1024) http::fail(413, "The telemetry batch is too large.");
    auto result = validate_batch(http::parse_body(req.body));
    if (result.error) http::fail(422, *result.error);
    auto conn = s.db->lease();
    insert_events(*conn, req.principal->user_id, result.events);
    json::object o;
    o["accepted"] = result.events.size();
    return http::json_response(202, json::serialize(o));
}

}  // namespace

void register_telemetry_routes(http::Router& r, app::Services& s) {
    // The handler keeps a reference to s, so the services must outlive the router.
    r.add(http::Method::Post, "/api/telemetry/perf", http::Access::any_user(http::Scope::Caller),
          [&s](Request& req) { return post_perf(s, req); });
}

}  // namespace merid::server::telemetry
