#pragma once
// Routes of intake runs (sources, manifest, run, run status) and of staged intakes (the list
// and its three decisions).

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::pipeline::intake {

void register_intake_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::pipeline::intake
