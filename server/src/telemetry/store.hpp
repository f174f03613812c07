#pragma once
// Interface performance events as received.

#include <cstdint>
#include <vector>

#include "store/database.hpp"
#include "telemetry/validate.hpp"

namespace merid::server::telemetry {

// Stores a validated batch for the user in one transaction, all stamped with the same time.
void insert_events(store::Connection& c, std::int64_t user_id,
                   const std::vector<PerfEvent>& events);

}  // namespace merid::server::telemetry
