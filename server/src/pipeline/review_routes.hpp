#pragma once
// The classification review queue: its list, a person's decision on an item, and the cleanup's
// preview and start.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::pipeline {

void register_review_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::pipeline
