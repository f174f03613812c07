#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::telemetry {

// POST /api/telemetry/perf: stores validated timing events with the user and the time.
void register_telemetry_routes(http::Router& router, app::Services& services);

}  // namespace merid::server::telemetry
