#include "auth/authenticator.hpp"

#include "auth/jwt.hpp"
#include "auth/users_store.hpp"

namespace merid::server::auth {

std::optional<http::Principal> Authenticator::verify(std::string_view bearer_token) const {
    auto claims = verify_access_token(bearer_token, key_, unix_now());
    if (!claims || ended_.contains(claims->session)) return std::nullopt;
    auto conn = db_.lease();
    auto user = find_user_by_id(*conn, claims->user_id);
    if (!user || !user->is_active) return std::nullopt;
    http::Principal p;
    p.user_id = claims->user_id;
    p.role = user->role;
    p.org_id = user->org_id;
    p.email = user->email;
    return p;
}

}  // namespace merid::server::auth
