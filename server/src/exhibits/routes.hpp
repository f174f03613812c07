#pragma once
// Exhibit export: starting an export of a case's basket, following its job, and the capability
// links that hand out the finished file.

#include "app/services.hpp"
#include "exhibits/links.hpp"
#include "http/router.hpp"

namespace merid::server::exhibits {

void register_exhibit_routes(http::Router& r, app::Services& s, Clock clock = system_clock());

}  // namespace merid::server::exhibits
