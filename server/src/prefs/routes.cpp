#include "prefs/routes.hpp"

#include "http/json.hpp"

namespace merid::server::prefs {

namespace json = boost::json;
using http::Request;
using http::Response;

namespace {

constexpr size_t kMaxPrefsBytes = 64 * 1024;

Response get_prefs(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    auto st = conn->prepare("SELECT prefs_json FROM user_preferences WHERE user_id = ?");
    st.bind_all(req.principal->user_id);
    return http::json_response(200, st.step() ? st.get_text(0) : std::string("{}"));
}

Response put_prefs(app::Services& s, Request& req) {
    if (req.body.size() > kMaxPrefsBytes) http::fail(413, "Preferences are limited to 64 KiB.");
    auto v = http::parse_body(req.body);
    if (!v.is_object()) http::fail(422, "Preferences must be a JSON object.");
    std::string text = json::serialize(v);
    auto conn = s.db->lease();
    conn->prepare(
            "INSERT INTO user_preferences (user_id, prefs_json, updated_at) VALUES (?, ?, ?) "
            "ON CONFLICT(user_id) DO UPDATE SET prefs_json = excluded.prefs_json, "
            "updated_at = excluded.updated_at")
        .bind_all(req.principal->user_id, text, store::now_iso())
        .run();
    return http::json_response(200, text);
}

}  // namespace

void register_prefs_routes(http::Router& r, app::Services& s) {
    r.add(http::Method::Get, "/api/me/prefs", http::Access::any_user(http::Scope::Caller),
          [&s](Request& req) { return get_prefs(s, req); });
    r.add(http::Method::Put, "/api/me/prefs", http::Access::any_user(http::Scope::Caller),
          [&s](Request& req) { return put_prefs(s, req); });
}

}  // namespace merid::server::prefs
