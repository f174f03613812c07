#pragma once
// The SQL of the silo health probe: what material of a silo's document types is on file.

#include <cstdint>
#include <set>
#include <string>

#include "store/database.hpp"

namespace merid::server::admin {

struct SiloMaterial {
    std::set<std::int64_t> indexed;  // operative documents of the types with passages
    std::int64_t documents = 0;      // operative documents of the types
    std::int64_t passages = 0;       // passages of the indexed ones
    std::int64_t not_indexed = 0;    // operative documents of the types still without passages
};

// Across every case: live documents (not dismissed, junk or superseded) whose effective type is
// one of `types`. Documents settled without text (skipped as media, blank …) are not counted as
// waiting for the index.
SiloMaterial silo_material(store::Connection& c, const std::set<std::string>& types);

}  // namespace merid::server::admin
