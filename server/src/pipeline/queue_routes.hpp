#pragma once
// The processing queue's routes: the queue, its counters and moving staged documents on.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::pipeline {

void register_queue_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::pipeline
