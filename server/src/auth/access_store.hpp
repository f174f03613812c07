#pragma once
// The store side of the visibility rule in auth/access.

#include <cstdint>

#include "auth/access.hpp"
#include "store/database.hpp"

namespace merid::server::auth {

// True when the case exists and falls within the scope (built for the alias `c`).
bool case_in_scope(store::Connection& c, const CaseScope& scope, std::int64_t case_id);

}  // namespace merid::server::auth
