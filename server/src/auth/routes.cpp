/*
 * Serves sign-in, token renewal, sign-out, the caller's own record, password links and the
 * creation of users. Handlers refuse a request through fail, which does not return, so the code
 * after it can rely on the condition just checked. Password links start in forgot or
 * create_user_route, are shown by verify_link and are spent by setup_password. Handlers that end
 * sessions hand them to s.ended_sessions, so that access tokens already issued for them can be
 * refused before they expire.
 */
#include "auth/routes.hpp"

#include <spdlog/spdlog.h>

#include "auth/account_links.hpp"
#include "auth/auth0.hpp"
#include "auth/jwt.hpp"
#include "auth/links_store.hpp"
#include "auth/palette.hpp"
#include "auth/tokens_store.hpp"
#include "auth/users_store.hpp"
#include "http/json.hpp"
#include "http/uri.hpp"
#include "util/crypto.hpp"

namespace merid::server::auth {

namespace json = boost::json;
using http::fail;
using http::Method;
using http::Request;
using http::Response;

namespace {

// The minimum counts characters and the maximum counts bytes: twelve "é" take 24 bytes and still
// pass as 12. The maximum bounds the input given to the password hash.
constexpr size_t kMinPasswordChars = 12;
constexpr size_t kMaxPasswordBytes = 1024;

size_t utf8_length(std::string_view s) {
    size_t n = 0;
    for (unsigned char ch : s) {
        // Bytes of the form 10xxxxxx continue a character and are not counted. "é" is C3 A9: C3
        // masks to C0 and counts, A9 masks to 80 and does not, giving 1.
        if ((ch & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The document-text cookie: the access token again, for the one read the interface opens as a
// plain page in a new window, where it cannot add a bearer header. HttpOnly (scripts never see
// it), limited to that path, Lax so the navigation carries it, and it expires with the token.
std::string document_cookie(const app::Services& s, const std::string& token, int max_age) {
    std::string c =
        std::string(http::kDocumentCookie) + "=" + token +
        "; Path=/api/chat/document/; HttpOnly; SameSite=Lax; Max-Age=" + std::to_string(max_age);
    // Browsers generally refuse or withhold a Secure cookie over plain HTTP, so the attribute is
    // added only when the public address is HTTPS.
    if (s.config.public_url.rfind("https://", 0) == 0) c += "; Secure";
    return c;
}

Response session_response(const app::Services& s, const SessionTokens& t, const UserRow& user) {
    json::object o;
    o["access_token"] = t.access_token;
    o["refresh_token"] = t.refresh_token;
    o["token_type"] = "bearer";
    o["expires_in"] = t.expires_in;
    o["user"] = me_record(user);
    auto res = http::json_response(200, json::serialize(o));
    // Sign-in and renewal both answer through here, so the cookie is replaced together with the
    // access token it repeats.
    res.set_header("Set-Cookie",
                   document_cookie(s, t.access_token, static_cast<int>(t.expires_in)));
    return res;
}

// Spends the same effort as a real check, so an unknown address answers no faster.
void burn_password_check(std::string_view password) {
    // The static hash is made on the first call only; later calls pay just for the check, whose
    // result is ignored.
    static const std::string dummy = util::hash_password("not-a-real-password-for-timing");
    util::verify_password(password, dummy);
}

Response login(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    auto raw_email = http::optional_string(body, "email").value_or("");
    auto password = http::optional_string(body, "password").value_or("");
    if (raw_email.empty() || password.empty()) fail(422, "Enter your email and password.");
    std::string email = normalise_email(raw_email);
    // An address that cannot be normalised still needs a throttle key, so the raw text serves, cut
    // to 254 bytes to bound what a client can have stored.
    std::string account_key = email.empty() ? raw_email.substr(0, 254) : email;

    auto conn = s.db->lease();
    // Asked before the account is looked up, so a blocked attempt costs no password hash and does
    // not reveal whether the password was right.
    if (const auto wait = s.throttle.retry_after(*conn, account_key, req.remote_address)) {
        auto res = http::error_response(429, blocked_detail(*wait));
        res.set_header("Retry-After", std::to_string(*wait));
        return res;
    }
    std::optional<UserRow> user;
    if (!email.empty()) user = find_user_by_email(*conn, email);
    bool ok = false;
    // An unknown address, an account without a password and an oversized password all take the
    // other branch, where `ok` stays false.
    if (user && user->password_hash && password.size() <= kMaxPasswordBytes) {
        ok = util::verify_password(password, *user->password_hash);
    } else {
        burn_password_check(password.substr(0, kMaxPasswordBytes));
    }
    // These cases and a wrong password share one message, so the reply does not tell which
    // addresses have accounts. The failure is recorded first because fail leaves the function.
    if (!ok) {
        s.throttle.record_failure(*conn, account_key, req.remote_address);
        fail(401, "Incorrect email or password.");
    }
    // Reached only with the right password, so the deactivation is told just to someone who knows
    // it. `ok` also implies that `user` is set.
    if (!user->is_active) fail(403, "This account has been deactivated.");
    s.throttle.clear_account(*conn, account_key);
    touch_last_login(*conn, user->id);
    auto tokens = issue_session(*conn, *user, s.jwt_key);
    return session_response(s, tokens, *user);
}

Response refresh(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    auto token = http::optional_string(body, "refresh_token").value_or("");
    if (token.empty() || token.size() > 256) fail(401, "The session has ended. Sign in again.");
    auto conn = s.db->lease();
    auto r = rotate_refresh_token(*conn, token, s.jwt_key);
    // Only Rotated returns from the switch. The other outcomes pass on the sessions that the
    // rotation ended and meet the same 401, so the client cannot tell a reused token from an
    // expired one; reuse shows only in the log.
    switch (r.outcome) {
        case RefreshOutcome::Rotated:
            return session_response(s, r.tokens, *r.user);
        case RefreshOutcome::Reused:
            s.ended_sessions.add(r.ended_sessions);
            spdlog::warn("a rotated refresh token was presented again; its sign-in was revoked");
            break;
        default:
            s.ended_sessions.add(r.ended_sessions);
            break;
    }
    fail(401, "The session has ended. Sign in again.");
}

Response logout(app::Services& s, Request& req) {
    // An empty body counts as an empty object, and a missing refresh token is no error: sign-out
    // then still clears the cookie.
    json::value v = http::parse_body(req.body.empty() ? std::string_view("{}") : req.body);
    if (v.is_object()) {
        if (auto* t = v.as_object().if_contains("refresh_token"); t && t->is_string()) {
            auto conn = s.db->lease();
            s.ended_sessions.add(revoke_family(*conn, std::string(t->as_string())));
        }
    }
    auto res = http::empty_response(204);
    // Max-Age=0 makes the browser drop the cookie. Building it with document_cookie keeps the name
    // and path equal to those it was set with, without which the browser would keep the old one.
    res.set_header("Set-Cookie", document_cookie(s, "", 0));
    return res;
}

Response me(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    auto user = find_user_by_id(*conn, req.principal->user_id);
    if (!user) fail(401, "Not authenticated.");
    auto res = http::json_response(200, json::serialize(me_record(*user)));
    // An Auth0 caller never passes sign-in, so the me read, which the interface makes first,
    // sets the document-text cookie for it, with the caller's token and expiry.
    auto bearer = req.header("authorization");
    if (bearer.size() > 7 && bearer.substr(0, 7) == "Bearer ") {
        const auto token = bearer.substr(7);
        // The service's own tokens are skipped, since session_response has already set their
        // cookie.
        if (!verify_access_token(token, s.jwt_key, unix_now()) && names_rs256(token)) {
            // A token without `exp` counts as 0, which leaves a negative remainder and no cookie;
            // one with 600 seconds left gives Max-Age=600.
            const auto left = unverified_expiry(token).value_or(0) - unix_now();
            if (left > 0) {
                res.set_header("Set-Cookie",
                               document_cookie(s, std::string(token), static_cast<int>(left)));
            }
        }
    }
    return res;
}

Response put_color(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    auto* v = body.if_contains("color");
    // Absent and null differ: an absent field is refused, while null passes an empty value to
    // set_color.
    if (!v) fail(422, "Field 'color' is required (a palette colour or null).");
    std::optional<std::string> color;
    if (!v->is_null()) {
        if (!v->is_string() || !is_palette_slug(v->as_string())) {
            fail(422, "That is not one of the palette colours.");
        }
        color = std::string(v->as_string());
    }
    auto conn = s.db->lease();
    set_color(*conn, req.principal->user_id, color);
    auto user = find_user_by_id(*conn, req.principal->user_id);
    return http::json_response(200, json::serialize(me_record(*user)));
}

Response forgot(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    std::string email = normalise_email(http::optional_string(body, "email").value_or(""));
    if (!email.empty()) {
        auto conn = s.db->lease();
        auto user = find_user_by_email(*conn, email);
        if (user && user->is_active && !user->is_system) {
            auto token = create_link(*conn, user->id, "password_reset", kResetLinkSeconds);
            auto url = s.app_url("/account/setup?token=" + http::url_encode(token));
            // The outcome of the mail is stored with the link and is not told to the caller, who
            // need not be the owner of the address.
            auto status = s.mailer->send(
                {user->email, "Reset your Merid password", setup_mail_text("password_reset", url)});
            set_link_delivery(*conn, token, status);
        }
    }
    // Built outside the branches above, so a malformed, unknown or inactive address gets the same
    // text as a known one.
    json::object o;
    o["message"] =
        "If that address belongs to an account, a link to reset its password is on its way. "
        "Check your inbox.";
    return http::json_response(200, json::serialize(o));
}

Response verify_link(app::Services& s, Request& req) {
    auto token = req.query_value("token").value_or("");
    if (token.empty()) fail(400, "This setup link is missing its secure token.");
    auto conn = s.db->lease();
    // Only looks the link up, so opening or reloading the page does not spend it; setup_password
    // checks it again.
    auto link = find_valid_link(*conn, token);
    if (!link) fail(400, "This setup link is invalid or has expired.");
    json::object o;
    o["purpose"] = link->purpose;
    o["email"] = link->email;
    return http::json_response(200, json::serialize(o));
}

Response setup_password(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    auto token = http::optional_string(body, "token").value_or("");
    auto password = http::optional_string(body, "password").value_or("");
    auto color = http::optional_string(body, "color");
    if (token.empty()) fail(400, "This setup link is missing its secure token.");
    if (utf8_length(password) < kMinPasswordChars) fail(422, "Use at least 12 characters.");
    if (password.size() > kMaxPasswordBytes) fail(422, "That password is too long.");
    if (color && !is_palette_slug(*color)) fail(422, "That is not one of the palette colours.");

    auto conn = s.db->lease();
    auto link = find_valid_link(*conn, token);
    if (!link) fail(400, "This setup link is invalid or has expired.");
    // Password hashing is slow by design, so it is done before the transaction opens and does not
    // lengthen it.
    const std::string hash = util::hash_password(password);
    store::Transaction tx(*conn);
    // Another request may have spent the link since the lookup. Spending it in the same
    // transaction as the new password ties the two together: a link is not used up for a password
    // that was never stored.
    if (!consume_link(*conn, link->link_id))
        fail(400, "This setup link is invalid or has expired.");
    set_password_hash(*conn, link->user_id, hash);
    if (color) set_color(*conn, link->user_id, color);
    // A new password voids every other link of the account and ends every session signed in
    // with the old one.
    void_links(*conn, link->user_id);
    auto ended = revoke_all_sessions(*conn, link->user_id);
    tx.commit();
    // Published only after the commit, so a transaction that fails does not end sessions the store
    // still holds as valid.
    s.ended_sessions.add(ended);
    json::object o;
    o["status"] = "password_set";
    return http::json_response(200, json::serialize(o));
}

Response create_user_route(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    std::string email = normalise_email(http::optional_string(body, "email").value_or(""));
    if (email.empty()) fail(422, "Enter a valid email address.");
    auto role = http::optional_string(body, "role").value_or("");
    if (!http::parse_role(role)) fail(422, "Role must be admin, attorney, cfo or viewer.");
    auto full_name = http::optional_string(body, "full_name");
    if (full_name && full_name->size() > 200) fail(422, "That name is too long.");
    // An empty name is treated as no name given.
    if (full_name && full_name->empty()) full_name.reset();
    auto org_id = http::optional_int(body, "org_id");
    bool send_email = http::optional_bool(body, "send_email").value_or(true);

    auto conn = s.db->lease();
    if (org_id && !firm_exists(*conn, *org_id)) fail(422, "That firm does not exist.");
    if (find_user_by_email(*conn, email)) fail(409, "A user with that email already exists.");

    store::Transaction tx(*conn);
    release_removed_address(*conn, email);
    NewUser nu;
    nu.email = email;
    nu.full_name = full_name;
    nu.role = role;
    nu.org_id = org_id;
    auto id = create_user(*conn, nu);
    // Created in the same transaction as the user, so an account is not left behind without its
    // invitation.
    auto token = create_link(*conn, id, "invite", kInviteLinkSeconds);
    tx.commit();

    // Mail is sent after the commit: the link works by the time it arrives, and a slow mail server
    // does not hold the transaction open.
    auto url = s.app_url("/account/setup?token=" + http::url_encode(token));
    auto text = setup_mail_text("invite", url);
    std::string delivery = "not_sent";
    if (send_email) delivery = s.mailer->send({email, "Your Merid Intelligence account", text});
    set_link_delivery(*conn, token, delivery);

    auto user = find_user_by_id(*conn, id);
    json::object o = me_record(*user);
    o["is_active"] = true;
    json::object setup;
    // The link and the mail text are returned whatever the delivery status, so the administrator
    // can pass them on when no mail was asked for or sending did not succeed.
    setup["delivery_status"] = delivery;
    setup["url"] = url;
    setup["email_text"] = text;
    o["account_setup"] = std::move(setup);
    return http::json_response(201, json::serialize(o));
}

}  // namespace

void register_auth_routes(http::Router& r, app::Services& s) {
    using http::Access;
    using http::Role;
    // Adapts a handler to the router's one-argument form. The services are held by reference, so
    // they must outlive the router; the function pointer is copied.
    auto bind = [&s](Response (*fn)(app::Services&, Request&)) {
        return [&s, fn](Request& req) { return fn(s, req); };
    };
    // Sign-in, renewal and sign-out are public because the caller may hold no valid access token;
    // the latter two work from the refresh token in the body.
    r.add(Method::Post, "/api/auth/login", Access::public_route(), bind(login));
    r.add(Method::Post, "/api/auth/refresh", Access::public_route(), bind(refresh));
    r.add(Method::Post, "/api/auth/logout", Access::public_route(), bind(logout));
    r.add(Method::Get, "/api/auth/me", Access::any_user(http::Scope::Caller), bind(me));
    r.add(Method::Put, "/api/auth/me/color", Access::any_user(http::Scope::Caller),
          bind(put_color));
    r.add(Method::Post, "/api/auth/password/forgot", Access::public_route(), bind(forgot));
    r.add(Method::Get, "/api/auth/password/setup/verify", Access::public_route(),
          bind(verify_link));
    r.add(Method::Post, "/api/auth/password/setup", Access::public_route(), bind(setup_password));
    r.add(Method::Post, "/api/auth/users", Access::only({Role::Admin}, http::Scope::Operator),
          bind(create_user_route));
}

}  // namespace merid::server::auth
