#pragma once
// Who works a case (assignments) and what insures it (coverages).

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::cases {

void register_team_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::cases
