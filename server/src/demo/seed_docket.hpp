#pragma once
// The demo's court dockets: a local feed per case in suit (the NYSCEF papers the case holds,
// papers it does not hold yet, one of them only by court order, event rows, and in two cases a
// same-index source), each mirror filled by running the real sync job, then a few links people
// decided, leaving open candidates for reconciliation.

#include <cstdint>
#include <string>
#include <vector>

#include "app/services.hpp"
#include "demo/content/portfolio.hpp"

namespace merid::server::demo {

struct DocketPaper {
    std::size_t case_pos = 0;
    std::int64_t document_id = 0;
    const content::DocumentSpec* spec = nullptr;
    std::string sha256;
};

struct DocketCase {
    const content::CaseSpec* spec = nullptr;
    std::int64_t id = 0;
    std::int64_t decided_by = 0;  // the lead attorney; 0 when none
};

// Writes the feeds, syncs each case's mirror with the sync job and records the decided links;
// returns the docket rows mirrored.
int seed_dockets(app::Services& s, const std::vector<DocketCase>& cases,
                 const std::vector<DocketPaper>& papers);

}  // namespace merid::server::demo
