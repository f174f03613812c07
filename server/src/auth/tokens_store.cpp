/*
 * Issues, rotates and revokes the refresh tokens of a session, and mints the access tokens that go
 * with them. Each sign-in gets a random family id; every rotation adds a row to that family, and
 * the same id goes into the access token as its session. The revoking functions return the ids of
 * the sessions they ended, which is what a set of ended sessions needs to refuse access tokens
 * still within their lifetime.
 */
#include "auth/tokens_store.hpp"

#include "auth/jwt.hpp"
#include "util/crypto.hpp"

namespace merid::server::auth {

namespace {

std::string insert_refresh_token(store::Connection& c, std::int64_t user_id,
                                 const std::string& family) {
    std::string token = util::random_token(32);
    // Only the hash is stored, so the plain token exists just in the return value and lookups must
    // hash what the client presents.
    c.prepare(
         "INSERT INTO refresh_tokens (user_id, family_id, token_hash, created_at, expires_at) "
         "VALUES (?, ?, ?, ?, ?)")
        .bind_all(user_id, family, util::sha256_hex(token), store::now_iso(),
                  store::iso_from_now(kRefreshTokenSeconds))
        .run();
    return token;
}

// Marks every row of the family not yet revoked, rotated ones included. A second call changes no
// rows and returns an empty list, so a session is reported as ended once and keeps its first
// revoked_at.
std::vector<std::string> revoke_family_id(store::Connection& c, const std::string& family) {
    c.prepare("UPDATE refresh_tokens SET revoked_at = ? WHERE family_id = ? AND revoked_at IS NULL")
        .bind_all(store::now_iso(), family)
        .run();
    if (c.changes() == 0) return {};
    return {family};
}

}  // namespace

std::string mint_access_token(const UserRow& user, const std::string& session,
                              std::string_view jwt_key) {
    AccessClaims claims;
    claims.user_id = user.id;
    claims.session = session;
    claims.role = user.role;
    claims.org_id = user.org_id;
    claims.issued_at = unix_now();
    claims.expires_at = claims.issued_at + kAccessTokenSeconds;
    return sign_access_token(claims, jwt_key);
}

SessionTokens issue_session(store::Connection& c, const UserRow& user, std::string_view jwt_key) {
    SessionTokens t;
    // This one value is both the family id of the refresh token and the session in the access
    // token; if they differed, ending the family would not reach the access tokens.
    const std::string session = util::random_token(16);
    t.access_token = mint_access_token(user, session, jwt_key);
    t.refresh_token = insert_refresh_token(c, user.id, session);
    t.expires_in = kAccessTokenSeconds;
    return t;
}

// The early returns for an unknown, revoked or expired token have written nothing, so they leave
// without a commit. The two paths that revoke the family must commit before returning, or the
// revocation would not be kept.
RefreshResult rotate_refresh_token(store::Connection& c, const std::string& refresh_token,
                                   std::string_view jwt_key) {
    RefreshResult r;
    store::Transaction tx(c);
    auto st = c.prepare(
        "SELECT id, user_id, family_id, expires_at, rotated_at, revoked_at FROM refresh_tokens "
        "WHERE token_hash = ?");
    st.bind_all(util::sha256_hex(refresh_token));
    if (!st.step()) return r;  // Unknown
    const auto id = st.get_int(0);
    const auto user_id = st.get_int(1);
    const auto family = st.get_text(2);
    const auto expires_at = st.get_text(3);
    const bool rotated = !st.is_null(4);
    const bool revoked = !st.is_null(5);

    // Tested before revoked, so a rotated token is reported as Reused even when its family has
    // already ended; ended_sessions is then empty.
    if (rotated) {
        r.ended_sessions = revoke_family_id(c, family);
        tx.commit();
        r.outcome = RefreshOutcome::Reused;
        return r;
    }
    if (revoked) {
        r.outcome = RefreshOutcome::Revoked;
        return r;
    }
    // Both sides are ISO 8601 text, so comparing strings compares times. A token whose expiry
    // equals the current time counts as expired.
    if (expires_at <= store::now_iso()) {
        r.outcome = RefreshOutcome::Expired;
        return r;
    }
    // The user is read afresh on each refresh, so a changed role or organisation shows in the next
    // access token, and a deactivated account loses its session here.
    auto user = find_user_by_id(c, user_id);
    if (!user || !user->is_active) {
        r.ended_sessions = revoke_family_id(c, family);
        tx.commit();
        r.outcome = RefreshOutcome::Revoked;
        return r;
    }
    // The old row is kept and marked, not deleted: that mark is how a second use of the token is
    // recognised.
    c.prepare("UPDATE refresh_tokens SET rotated_at = ? WHERE id = ?")
        .bind_all(store::now_iso(), id)
        .run();
    r.tokens.refresh_token = insert_refresh_token(c, user_id, family);
    r.tokens.access_token = mint_access_token(*user, family, jwt_key);
    r.tokens.expires_in = kAccessTokenSeconds;
    tx.commit();
    r.outcome = RefreshOutcome::Rotated;
    r.user = std::move(user);
    return r;
}

std::vector<std::string> revoke_family(store::Connection& c, const std::string& refresh_token) {
    std::string family;
    {
        // The read ends before the write: a statement left open holds a read snapshot, and a
        // write from it fails at once when another connection has written in between.
        auto st = c.prepare("SELECT family_id FROM refresh_tokens WHERE token_hash = ?");
        st.bind_all(util::sha256_hex(refresh_token));
        if (!st.step()) return {};
        family = st.get_text(0);
    }
    return revoke_family_id(c, family);
}

std::vector<std::string> revoke_all_sessions(store::Connection& c, std::int64_t user_id) {
    // The ids are collected before the update, since afterwards no row would match revoked_at IS
    // NULL.
    std::vector<std::string> live;
    {
        auto st = c.prepare(
            "SELECT DISTINCT family_id FROM refresh_tokens WHERE user_id = ? AND revoked_at IS "
            "NULL");
        st.bind_all(user_id);
        while (st.step()) live.push_back(st.get_text(0));
    }
    c.prepare("UPDATE refresh_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL")
        .bind_all(store::now_iso(), user_id)
        .run();
    return live;
}

std::vector<std::string> sessions_ended_within(store::Connection& c, std::int64_t seconds) {
    std::vector<std::string> out;
    // A family has a row for each rotation, hence DISTINCT. Live rows have a null revoked_at,
    // which fails the comparison and so drops out.
    auto st = c.prepare("SELECT DISTINCT family_id FROM refresh_tokens WHERE revoked_at >= ?");
    st.bind_all(store::iso_from_now(-seconds));
    while (st.step()) out.push_back(st.get_text(0));
    return out;
}

}  // namespace merid::server::auth
