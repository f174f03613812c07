#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace merid::server::demo::content {

// Random choices that come out identically with every standard library: the raw
// mt19937_64 sequence is fixed by the standard, and every range mapping here is our own.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}

    std::uint64_t next() { return engine_(); }

    // Uniform in [0, n); n must be positive.
    int below(int n);

    // Uniform in [lo, hi], both inclusive.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

    // True with the given probability in percent.
    bool chance(int percent) { return below(100) < percent; }

    template <typename T>
    const T& pick(std::span<const T> items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return pick(std::span<const T>(items));
    }

    template <typename T>
    void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            std::swap(items[i - 1], items[static_cast<std::size_t>(below(static_cast<int>(i)))]);
        }
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace merid::server::demo::content
