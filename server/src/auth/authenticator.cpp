/*
 * Turns a bearer token into the caller's principal, trying the service's own token first and the
 * Auth0 tenant's second. Either way the principal is built from the user row, so role and firm
 * come from the store and not from the token's claims. An Auth0 identity is matched to an account
 * by resolve_auth0_user, which may also write the link between subject and account.
 */
#include "auth/authenticator.hpp"

#include "auth/jwt.hpp"

namespace merid::server::auth {

namespace {

http::Principal principal_of(const UserRow& user) {
    http::Principal p;
    p.user_id = user.id;
    p.role = user.role;
    p.org_id = user.org_id;
    p.email = user.email;
    return p;
}

}  // namespace

std::optional<UserRow> resolve_auth0_user(store::Connection& c, const Auth0Verifier& verifier,
                                          const std::string& token, const Auth0Identity& id) {
    // A linked subject settles the matter here, so a later change of address at the tenant does
    // not move the caller to another account.
    if (auto linked = find_user_by_subject(c, id.subject)) {
        if (!linked->is_active) return std::nullopt;
        return linked;
    }
    std::optional<std::string> email = id.email;
    bool verified = id.email_verified;
    if (!email) {
        const auto profile = verifier.profile(token);
        // The profile must name the token's own subject; otherwise its address could tie somebody
        // else's account to this subject.
        if (!profile || profile->subject != id.subject) return std::nullopt;
        email = profile->email;
        verified = profile->email_verified;
    }
    if (!email || !verified) return std::nullopt;
    const auto address = normalise_email(*email);
    if (address.empty()) return std::nullopt;
    auto user = find_user_by_email(c, address);
    if (!user || !user->is_active) return std::nullopt;
    // Linked meanwhile by a concurrent first request of the same subject: still this account.
    if (user->google_subject) {
        if (*user->google_subject != id.subject) return std::nullopt;
        return user;
    }
    if (!link_subject(c, user->id, id.subject)) return std::nullopt;
    user->google_subject = id.subject;
    return user;
}

std::optional<http::Principal> Authenticator::verify(std::string_view bearer_token) const {
    // A token accepted here is settled inside this block: an ended session or an inactive user is
    // refused without trying the tenant.
    if (auto claims = verify_access_token(bearer_token, key_, unix_now())) {
        if (ended_.contains(claims->session)) return std::nullopt;
        auto conn = db_.lease();
        auto user = find_user_by_id(*conn, claims->user_id);
        if (!user || !user->is_active) return std::nullopt;
        return principal_of(*user);
    }
    // Without a configured tenant an RS256 token is refused here, before anything is fetched.
    if (!auth0_ || !names_rs256(bearer_token)) return std::nullopt;
    const auto id = auth0_->verify(bearer_token);
    if (!id) return std::nullopt;
    // Leased only once the token has been verified, so waiting for a key-set fetch does not hold a
    // database connection.
    auto conn = db_.lease();
    const auto user = resolve_auth0_user(*conn, *auth0_, std::string(bearer_token), *id);
    if (!user) return std::nullopt;
    return principal_of(*user);
}

}  // namespace merid::server::auth
