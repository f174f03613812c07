#pragma once
// Bearer-token verification for the router: a valid signature and expiry, a session that has
// not ended, then the user as the store has them now (a deactivated user or a changed role
// takes effect at once). When an Auth0 tenant is configured, its RS256 access tokens are
// accepted too, for the account linked to the token's subject (see resolve_auth0_user).

#include <string>

#include "auth/auth0.hpp"
#include "auth/sessions.hpp"
#include "auth/users_store.hpp"
#include "http/router.hpp"
#include "store/database.hpp"

namespace merid::server::auth {

class Authenticator : public http::TokenVerifier {
public:
    Authenticator(store::Pool& db, std::string key, const RevokedSessions& ended,
                  Auth0Verifier* auth0 = nullptr)
        : db_(db), key_(std::move(key)), ended_(ended), auth0_(auth0) {}
    std::optional<http::Principal> verify(std::string_view bearer_token) const override;

private:
    store::Pool& db_;
    std::string key_;
    const RevokedSessions& ended_;
    Auth0Verifier* auth0_;
};

// The account a verified Auth0 identity signs in as: the one linked to its subject; else the
// account of its verified e-mail address (from the token, else the tenant's profile), which is
// then linked to the subject. Nothing for an unverified or unknown address, an account linked
// to another subject, or an inactive account: accounts come from invitations only.
std::optional<UserRow> resolve_auth0_user(store::Connection& c, const Auth0Verifier& verifier,
                                          const std::string& token, const Auth0Identity& id);

}  // namespace merid::server::auth
