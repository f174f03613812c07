#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::auth {

// Sign-in, refresh, sign-out, the me record and colour, password links and user creation.
void register_auth_routes(http::Router& router, app::Services& services);

}  // namespace merid::server::auth
