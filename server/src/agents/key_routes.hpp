#pragma once
// Agent key routes: a user's own personal keys under /api/portal/credentials, and the
// administrator's user-bound and operator keys under /api/admin/mcp.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::agents {

void register_agent_key_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::agents
