#pragma once
// Case list and case record routes.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::cases {

void register_case_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::cases
