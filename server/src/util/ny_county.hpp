#pragma once
// New York State's 62 counties, and the one way a county is written in the store.

#include <optional>
#include <string>
#include <string_view>

namespace merid::server::util {

// The county's canonical name ("Richmond", "New York", "St. Lawrence") for any spelling that
// differs only in letter case, surrounding or repeated spaces, a trailing "County" word, or
// "Saint"/"St" for "St."; nullopt for anything that is not a county of the state.
std::optional<std::string> canonical_ny_county(std::string_view text);

}  // namespace merid::server::util
