#pragma once
// The reports endpoints: the catalogue and running one report.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::reports {

void register_report_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::reports
