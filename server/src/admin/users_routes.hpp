#pragma once
// The user directory used by access management and by the case team's assign list.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::admin {

void register_user_directory_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::admin
