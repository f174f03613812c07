#pragma once
// Access tokens: compact JWS, HS256 only. The payload carries the user id (`sub`), the session
// it belongs to (`sid`), role, firm, issue time and expiry; verification checks the algorithm,
// the signature, `exp` and that the token names a session.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merid::server::auth {

struct AccessClaims {
    std::int64_t user_id = 0;
    std::string session;
    std::string role;
    std::optional<std::int64_t> org_id;
    std::int64_t issued_at = 0;
    std::int64_t expires_at = 0;
};

constexpr std::int64_t kAccessTokenSeconds = 15 * 60;

std::string sign_access_token(const AccessClaims& claims, std::string_view key);

// The claims of a well-formed, correctly signed token whose `exp` is after `now_seconds`.
std::optional<AccessClaims> verify_access_token(std::string_view token, std::string_view key,
                                                std::int64_t now_seconds);

std::int64_t unix_now();

}  // namespace merid::server::auth
