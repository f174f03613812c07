#pragma once
// The demo's drafting workflow runs, drafted by the service's own job on the seeded clock: a few
// templates on each case briefed during the seed, each started by the case's lead attorney.

#include <cstdint>
#include <vector>

#include "app/services.hpp"

namespace merid::server::demo {

// Drafts runs on up to ten of `case_ids` (cases whose documents are processed) and runs their
// jobs to the end.
void seed_workflow_runs(app::Services& s, const std::vector<std::int64_t>& case_ids);

// A run on `case_id` started while one of its documents is still being processed, so it fails;
// retried once the document is done, it succeeds. Also gives one attorney (Marcus Reyes) a
// Modules tab with Discovery collapsed.
void seed_failed_workflow_run(app::Services& s, std::int64_t case_id);

}  // namespace merid::server::demo
