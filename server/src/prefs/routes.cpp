/*
 * Serves one user's preferences over HTTP: a read returns the stored JSON text, while a write
 * checks the body, stores it and echoes it. Both handlers take the user id from the request's
 * principal, and each leases a database connection only once it needs one.
 */
#include "prefs/routes.hpp"

#include "http/json.hpp"
#include "prefs/store.hpp"

namespace merid::server::prefs {

namespace json = boost::json;
using http::Request;
using http::Response;

namespace {

constexpr size_t kMaxPrefsBytes = 64 * 1024;

Response get_prefs(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return http::json_response(200, read_prefs(*conn, req.principal->user_id).value_or("{}"));
}

Response put_prefs(app::Services& s, Request& req) {
    // Checked before parsing, so an oversized body costs no JSON work; exactly 65,536 bytes still
    // passes.
    if (req.body.size() > kMaxPrefsBytes) http::fail(413, "Preferences are limited to 64 KiB.");
    auto v = http::parse_body(req.body);
    if (!v.is_object()) http::fail(422, "Preferences must be a JSON object.");
    std::string text = json::serialize(v);
    auto conn = s.db->lease();
    write_prefs(*conn, req.principal->user_id, text);
    return http::json_response(200, text);
}

}  // namespace

void register_prefs_routes(http::Router& r, app::Services& s) {
    // The handlers capture the services by reference, so those must outlive the router.
    r.add(http::Method::Get, "/api/me/prefs", http::Access::any_user(http::Scope::Caller),
          [&s](Request& req) { return get_prefs(s, req); });
    r.add(http::Method::Put, "/api/me/prefs", http::Access::any_user(http::Scope::Caller),
          [&s](Request& req) { return put_prefs(s, req); });
}

}  // namespace merid::server::prefs
