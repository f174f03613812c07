#pragma once
// The drafting workflow routes: the template catalogue, starting a run on a case, the case's run
// history, a run's status, retry, download and removal.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::workflows {

void register_workflow_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::workflows
