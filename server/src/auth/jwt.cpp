/*
 * Builds and checks the service's own access tokens: three base64url parts joined by dots, the
 * last an HMAC-SHA256 over the first two. Verification recomputes that signature before it parses
 * any JSON, so claims are read only from a payload signed with the key. Malformed, forged and
 * expired tokens alike give an empty result, and the caller supplies the time that `exp` is
 * compared with.
 */
#include "auth/jwt.hpp"

#include <boost/json.hpp>
#include <chrono>

#include "util/crypto.hpp"

namespace merid::server::auth {

namespace json = boost::json;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string sign_access_token(const AccessClaims& claims, std::string_view key) {
    static const std::string header = util::base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    json::object p;
    p["sub"] = std::to_string(claims.user_id);
    p["sid"] = claims.session;
    p["role"] = claims.role;
    if (claims.org_id) {
        p["org_id"] = *claims.org_id;
    } else {
        // Written as an explicit null; verification takes only an integer here, so the claim reads
        // back as no firm.
        p["org_id"] = nullptr;
    }
    p["iat"] = claims.issued_at;
    p["exp"] = claims.expires_at;
    p["typ"] = "access";
    std::string signing_input = header + "." + util::base64url_encode(json::serialize(p));
    return signing_input + "." + util::base64url_encode(util::hmac_sha256(key, signing_input));
}

std::optional<AccessClaims> verify_access_token(std::string_view token, std::string_view key,
                                                std::int64_t now_seconds) {
    auto first = token.find('.');
    if (first == std::string_view::npos) return std::nullopt;
    auto second = token.find('.', first + 1);
    // Exactly two dots are required: "a.b" and "a.b.c.d" are both refused.
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string header_raw, payload_raw, signature;
    if (!util::base64url_decode(token.substr(0, first), header_raw) ||
        !util::base64url_decode(token.substr(first + 1, second - first - 1), payload_raw) ||
        !util::base64url_decode(token.substr(second + 1), signature)) {
        return std::nullopt;
    }
    // The signature covers the text as received, still encoded and with its dot: for "aa.bb.cc" it
    // is computed over "aa.bb".
    std::string expected = util::hmac_sha256(key, token.substr(0, second));
    // A comparison that stopped at the first difference would let the response time show how much
    // of a guessed signature was right.
    if (!util::constant_time_equal(signature, expected)) return std::nullopt;

    boost::system::error_code ec;
    json::value header = json::parse(header_raw, ec);
    if (ec || !header.is_object()) return std::nullopt;
    auto* alg = header.as_object().if_contains("alg");
    if (!alg || !alg->is_string() || alg->as_string() != "HS256") return std::nullopt;

    json::value payload = json::parse(payload_raw, ec);
    if (ec || !payload.is_object()) return std::nullopt;
    const auto& p = payload.as_object();
    auto* sub = p.if_contains("sub");
    auto* role = p.if_contains("role");
    auto* exp = p.if_contains("exp");
    auto* typ = p.if_contains("typ");
    auto* sid = p.if_contains("sid");
    if (!sid || !sid->is_string() || sid->as_string().empty()) return std::nullopt;
    // Requiring `typ` to be "access" keeps out any other kind of payload signed with the same key.
    if (!sub || !sub->is_string() || !role || !role->is_string() || !exp || !exp->is_int64() ||
        !typ || !typ->is_string() || typ->as_string() != "access") {
        return std::nullopt;
    }
    AccessClaims c;
    try {
        size_t used = 0;
        std::string sub_text(sub->as_string());
        // stoll stops at the first character that is not a digit, so "12x" yields 12 with `used`
        // at 2 of 3 characters and is refused below; text without digits or out of range throws.
        c.user_id = std::stoll(sub_text, &used);
        if (used != sub_text.size()) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    c.session = std::string(sid->as_string());
    c.role = std::string(role->as_string());
    c.expires_at = exp->as_int64();
    // `iat` and `org_id` are optional: when absent or of another type they keep their defaults, 0
    // and empty.
    if (auto* iat = p.if_contains("iat"); iat && iat->is_int64()) c.issued_at = iat->as_int64();
    if (auto* org = p.if_contains("org_id"); org && org->is_int64()) c.org_id = org->as_int64();
    // The expiry second itself is already too late: with `exp` 1000 the token passes at 999 and
    // fails at 1000.
    if (c.expires_at <= now_seconds) return std::nullopt;
    return c;
}

}  // namespace merid::server::auth
