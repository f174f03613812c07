#pragma once
// Access management for administrators: firms, accounts (role, firm, active state, removal,
// account links, password login) and the case grants of firms and users.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::admin {

void register_access_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::admin
