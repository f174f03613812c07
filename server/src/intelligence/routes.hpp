#pragma once
// Case intelligence over HTTP: the update and briefing runs with their status, the Labor Law
// analysis, the sealed snapshots and their review, and the matter pulse.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::intelligence {

void register_intelligence_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::intelligence
