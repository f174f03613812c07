#pragma once

#include "app/services.hpp"
#include "http/router.hpp"

namespace merid::server::prefs {

// GET/PUT /api/me/prefs: one JSON object per user, replaced whole; unknown keys are kept.
void register_prefs_routes(http::Router& router, app::Services& services);

}  // namespace merid::server::prefs
