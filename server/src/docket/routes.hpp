#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::docket {

// The court docket of a case: read, metadata refresh, document acquisition, and the
// reconciliation of docket rows with documents already on file.
void register_docket_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::docket
