#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::submissions {

// A client firm's case submissions and the operator's review of them.
void register_submission_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::submissions
