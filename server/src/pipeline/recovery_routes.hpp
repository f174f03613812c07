#pragma once
// The routes of ingestion integrity and recovery.

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::pipeline {

void register_recovery_routes(http::Router& r, app::Services& s);

}  // namespace merid::server::pipeline
