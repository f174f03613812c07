#pragma once
// The full case record the case page reads, assembled from the store as it stands.

#include <cstdint>

#include "cases/detail_types.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::cases {

// The record of a case the caller may see (callers check access first); NotFound when the case
// does not exist.
Result<CaseDetail> case_detail(store::Connection& c, std::int64_t case_id);

// Counts documents per processing bucket; states outside the buckets count only in the total.
CanonicalTruth canonical_truth(const std::vector<documents::DocumentRecord>& docs);

}  // namespace merid::server::cases
