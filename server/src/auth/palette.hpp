/*
 * Holds the fixed list of colour slugs and declares the check for membership in it.
 */
#pragma once
// The 30 user colours, by slug.

#include <array>
#include <string_view>

namespace merid::server::auth {

// Keep the size equal to the number of slugs: a spare element would be an empty view, which an
// empty slug would match.
inline constexpr std::array<std::string_view, 30> kPaletteSlugs = {
    "crimson", "rust",   "copper",  "sienna",   "amber", "gold",    "chocolate", "olive",
    "green",   "forest", "emerald", "teal",     "cyan",  "sky",     "blue",      "navy",
    "cobalt",  "indigo", "violet",  "purple",   "plum",  "fuchsia", "magenta",   "pink",
    "rose",    "maroon", "slate",   "graphite", "stone", "espresso"};

bool is_palette_slug(std::string_view slug);

}  // namespace merid::server::auth
