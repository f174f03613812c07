#pragma once
// Bearer-token verification for the router: a valid signature and expiry, a session that has
// not ended, then the user as the store has them now (a deactivated user or a changed role
// takes effect at once).

#include <string>

#include "auth/sessions.hpp"
#include "http/router.hpp"
#include "store/database.hpp"

namespace merid::server::auth {

class Authenticator : public http::TokenVerifier {
public:
    Authenticator(store::Pool& db, std::string key, const RevokedSessions& ended)
        : db_(db), key_(std::move(key)), ended_(ended) {}
    std::optional<http::Principal> verify(std::string_view bearer_token) const override;

private:
    store::Pool& db_;
    std::string key_;
    const RevokedSessions& ended_;
};

}  // namespace merid::server::auth
