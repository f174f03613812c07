#pragma once
// Sessions: an access JWT plus a refresh token that rotates on every use. A rotated token
// presented again means it leaked: the whole family (that sign-in) is revoked. The family id
// is the session's id; every access token minted for it names it (`sid`), so ending the
// session ends its access tokens too (see auth/sessions.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "auth/users_store.hpp"
#include "store/database.hpp"

namespace merid::server::auth {

constexpr std::int64_t kRefreshTokenSeconds = 30 * 24 * 3600;

struct SessionTokens {
    std::string access_token;
    std::string refresh_token;
    std::int64_t expires_in = 0;
};

// Starts a new token family for a user who just signed in.
SessionTokens issue_session(store::Connection& c, const UserRow& user, std::string_view jwt_key);

enum class RefreshOutcome { Rotated, Unknown, Expired, Revoked, Reused };

struct RefreshResult {
    RefreshOutcome outcome = RefreshOutcome::Unknown;
    std::optional<UserRow> user;
    SessionTokens tokens;
    std::vector<std::string> ended_sessions;  // sessions this call revoked
};

// Rotates a refresh token inside one transaction. Only an active user's live, unexpired,
// not yet rotated token yields new tokens.
RefreshResult rotate_refresh_token(store::Connection& c, const std::string& refresh_token,
                                   std::string_view jwt_key);

// Revokes the family of the given token (sign-out) and returns the sessions it ended (none for
// an unknown token or a session already ended).
std::vector<std::string> revoke_family(store::Connection& c, const std::string& refresh_token);

// Revokes every live session of the user and returns them.
std::vector<std::string> revoke_all_sessions(store::Connection& c, std::int64_t user_id);

// Sessions revoked within the last `seconds`.
std::vector<std::string> sessions_ended_within(store::Connection& c, std::int64_t seconds);

std::string mint_access_token(const UserRow& user, const std::string& session,
                              std::string_view jwt_key);

}  // namespace merid::server::auth
