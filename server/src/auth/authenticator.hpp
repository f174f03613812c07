#pragma once
// Bearer-token verification for the router: a valid signature and expiry, then the user as the
// store has them now (a deactivated user or a changed role takes effect at once).

#include <string>

#include "http/router.hpp"
#include "store/database.hpp"

namespace merid::server::auth {

class Authenticator : public http::TokenVerifier {
public:
    Authenticator(store::Pool& db, std::string key) : db_(db), key_(std::move(key)) {}
    std::optional<http::Principal> verify(std::string_view bearer_token) const override;

private:
    store::Pool& db_;
    std::string key_;
};

}  // namespace merid::server::auth
