#pragma once
// The access side of the demo: what the administrator's access pages show beyond the firms'
// own cases — a firm that holds no case yet, direct grants, and sign-ins spread over time.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "demo/content/portfolio.hpp"
#include "store/database.hpp"

namespace merid::server::demo {

// Runs inside the seed's transaction. `cases` and `case_ids` are parallel.
void seed_access(store::Connection& c, const std::map<std::string, std::int64_t>& user_ids,
                 const std::vector<content::CaseSpec>& cases,
                 const std::vector<std::int64_t>& case_ids);

}  // namespace merid::server::demo
