#pragma once
// The demo's agent keys: one of each kind with some use, a revoked one, and one that a test run
// left behind unused, so the administrator's clean-up has something to offer. Their plaintexts
// are thrown away: the store keeps only hashes.

#include <cstdint>
#include <map>
#include <string>

#include "store/database.hpp"

namespace merid::server::demo {

// Runs inside the seed's transaction.
void seed_agent_keys(store::Connection& c, const std::map<std::string, std::int64_t>& user_ids);

}  // namespace merid::server::demo
