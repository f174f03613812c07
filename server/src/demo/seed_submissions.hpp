#pragma once
// The demo's case submissions: each firm has one in every state — one awaiting review (nine
// documents, one flagged), one approved onto one of its cases, one returned with a reason, and
// a draft — with real stored bytes, so the review can be tried end to end.

#include <cstdint>
#include <vector>

#include "app/services.hpp"
#include "demo/seed_activity.hpp"

namespace merid::server::demo {

struct SubmissionSeedFirm {
    std::int64_t firm_id = 0;
    int firm_index = 0;
    std::int64_t submitter = 0;  // an attorney of the firm
};

// Runs after the seed's transaction: the approval and the return go through the review
// itself (documents filed, processing queued, thread event), without mail. Returns the
// submissions made.
int seed_submissions(app::Services& s, const std::vector<SubmissionSeedFirm>& firms,
                     const std::vector<SeededCase>& cases, std::int64_t admin_id);

}  // namespace merid::server::demo
