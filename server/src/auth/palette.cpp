/*
 * Tests a slug by exact, case-sensitive search: "teal" passes and "Teal" fails.
 */
#include "auth/palette.hpp"

#include <algorithm>

namespace merid::server::auth {

bool is_palette_slug(std::string_view slug) {
    return std::find(kPaletteSlugs.begin(), kPaletteSlugs.end(), slug) != kPaletteSlugs.end();
}

}  // namespace merid::server::auth
