#pragma once
// Next questions drawn from the material in scope: the kinds of documents it holds and the
// people and parties they name.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "store/database.hpp"

namespace merid::server::chat {

boost::json::array follow_up_suggestions(store::Connection& c,
                                         const std::set<std::int64_t>& documents,
                                         const std::string& asked,
                                         std::optional<std::int64_t> case_id);

}  // namespace merid::server::chat
