#pragma once
// An account as the user directory lists it.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace merid::server::admin {

struct DirectoryUser {
    std::int64_t id = 0;  // sent as text
    std::string email;
    std::optional<std::string> full_name;  // null when absent
    std::string role;
    std::optional<std::int64_t> org_id;  // null when absent
    bool is_active = true;
    std::optional<std::string> last_login_at;  // null when absent
    bool password_login = false;               // a password is set
    std::optional<std::string> color;          // null when absent
};
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DirectoryUser& u);

}  // namespace merid::server::admin
