/*
 * Converts a directory account to JSON through Boost.JSON's tag_invoke hook, which lets a whole
 * vector of accounts be converted in one call.
 */
#include "admin/directory.hpp"

#include "util/json_fields.hpp"

namespace merid::server::admin {

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DirectoryUser& u) {
    using util::put_nullable;
    auto& o = jv.emplace_object();
    // As text, large ids survive readers that hold numbers as doubles, which are exact only up to
    // 2^53.
    o["id"] = std::to_string(u.id);
    o["email"] = u.email;
    put_nullable(o, "full_name", u.full_name);
    o["role"] = u.role;
    put_nullable(o, "org_id", u.org_id);
    o["is_active"] = u.is_active;
    put_nullable(o, "last_login_at", u.last_login_at);
    o["password_login"] = u.password_login;
    put_nullable(o, "color", u.color);
}

}  // namespace merid::server::admin
