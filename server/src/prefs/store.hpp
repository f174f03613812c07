#pragma once
// A user's interface preferences, kept whole as one JSON object.

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace merid::server::prefs {

// The stored preferences as JSON text, or nothing when the user has saved none.
std::optional<std::string> read_prefs(store::Connection& c, std::int64_t user_id);

// Replaces the user's preferences with `prefs_json` (a serialised JSON object).
void write_prefs(store::Connection& c, std::int64_t user_id, const std::string& prefs_json);

}  // namespace merid::server::prefs
