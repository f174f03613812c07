#include "auth/authenticator.hpp"

#include "auth/jwt.hpp"
#include "auth/users_store.hpp"

namespace merid::server::auth {

std::optional<http::Principal> Authenticator::verify(std::string_view bearer_token) const {
    auto claims = verify_access_token(bearer_token, key_, unix_now());
    if (!claims) return std::nullopt;
    auto conn = db_.lease();
    auto st = conn->prepare("SELECT role, org_id, email, is_active FROM users WHERE id = ?");
    st.bind_all(claims->user_id);
    if (!st.step() || st.get_int(3) == 0) return std::nullopt;
    http::Principal p;
    p.user_id = claims->user_id;
    p.role = st.get_text(0);
    p.org_id = st.get_opt_int(1);
    p.email = st.get_text(2);
    return p;
}

}  // namespace merid::server::auth
