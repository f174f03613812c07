/*
 * Draws integers from 0 to n - 1 out of the engine's 64-bit values.
 */
#include "seeded_random.hpp"

#include <limits>
#include <stdexcept>

namespace merid::server::demo::content {

int SeededRandom::below(int n) {
    if (n <= 0) throw std::invalid_argument("SeededRandom::below needs a positive bound");
    const auto bound = static_cast<std::uint64_t>(n);
    // Rejection keeps the mapping unbiased without relying on library distributions.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % bound;
    // The limit is a multiple of bound. For n = 10, the top six 64-bit values are redrawn, leaving
    // each remainder equally likely.
    std::uint64_t value = engine_();
    while (value >= limit) value = engine_();
    return static_cast<int>(value % bound);
}

}  // namespace merid::server::demo::content
