/*
 * Lets the calling user read, set and remove their own chat-model provider keys. Both handlers
 * lease a store connection and act on the caller's own user id, never one taken from the path or
 * body. Both end by answering with the same status object, so the page sees the state after a
 * change without asking again.
 */
#include "chat/provider_key_routes.hpp"

#include "chat/provider_keys.hpp"
#include "http/json.hpp"

namespace merid::server::chat {

namespace json = boost::json;
using http::fail;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr std::size_t kMinKeyChars = 8;
constexpr std::size_t kMaxKeyChars = 512;

// Printable ASCII without spaces: every provider key looks like that, and anything else is a
// paste gone wrong. The key itself never appears in an answer.
bool plausible_key(std::string_view key) {
    if (key.size() < kMinKeyChars || key.size() > kMaxKeyChars) return false;
    for (unsigned char ch : key) {
        if (ch <= 0x20 || ch >= 0x7f) return false;
    }
    return true;
}

Response status_route(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return http::json_response(
        200, json::serialize(provider_key_status(*conn, s, req.principal->user_id)));
}

Response save_route(app::Services& s, Request& req) {
    const auto provider = req.param("provider");
    if (!is_provider_id(provider)) fail(404, "Unknown provider.");
    auto body = http::parse_object_body(req.body);
    const auto* v = body.if_contains("api_key");
    // An absent field is refused, because null is the order to remove the key and a forgotten
    // field must not do that.
    if (!v || !(v->is_null() || v->is_string()))
        fail(422, "Field 'api_key' must be a key or null.");
    auto conn = s.db->lease();
    if (v->is_null()) {
        remove_provider_key(*conn, req.principal->user_id, provider);
    } else {
        // Blanks dragged along by a paste are trimmed before the check, so a tab, "abcdefgh" and a
        // newline pass as 8 characters, while a space inside the key still fails. The view points
        // into `body`, which must outlive it.
        std::string_view key = v->as_string();
        while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t' || key.back() == '\n' ||
                                key.back() == '\r'))
            key.remove_suffix(1);
        if (!plausible_key(key))
            fail(422, "A key is 8 to 512 printable characters without spaces.");
        save_provider_key(*conn, s, req.principal->user_id, provider, key);
    }
    return http::json_response(
        200, json::serialize(provider_key_status(*conn, s, req.principal->user_id)));
}

}  // namespace

void register_provider_key_routes(http::Router& r, app::Services& s) {
    const auto entitled =
        http::Access::only({Role::Admin, Role::Attorney, Role::Cfo}, http::Scope::Caller);
    // The handlers hold `s` by reference, so it must outlive the router.
    r.add(http::Method::Get, "/api/settings/api-keys", entitled,
          [&s](Request& req) { return status_route(s, req); });
    r.add(http::Method::Put, "/api/settings/api-keys/{provider}", entitled,
          [&s](Request& req) { return save_route(s, req); });
}

}  // namespace merid::server::chat
