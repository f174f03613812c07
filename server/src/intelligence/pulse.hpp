#pragma once
// The matter pulse of a case: its snapshot's state, the freshness of the derived projections
// and its latest changes. Built only from stored times, so it is the same text while nothing
// changes.

#include <boost/json.hpp>

#include "store/database.hpp"

namespace merid::server::intelligence {

// `case_id` is a number; `limit` bounds the changes and documents listed.
boost::json::object case_pulse(store::Connection& c, std::int64_t case_id, int limit);

}  // namespace merid::server::intelligence
