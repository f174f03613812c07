#pragma once
// The durable case runs: `case.extract` reads the case's pending documents for facts, one
// committed document at a time, then rebuilds the analysis and action items and seals a snapshot
// when the record changed; `case.brief` does the same and writes a briefing.

#include <functional>
#include <string>

#include "pipeline/jobs_store.hpp"
#include "store/database.hpp"

namespace merid::server::intelligence {

enum class RunOutcome { Done, WaitingForProcessing };

// The work of a run, shared by the job and the demo seed. `renew` is called after each
// document. While documents of the case are still being processed, it reads what is ready and
// says so.
RunOutcome update_case(store::Connection& c, std::int64_t case_id, bool brief,
                       const std::function<void()>& renew, const std::string& sealed_by);

// Runs a claimed `case.extract` or `case.brief` job to its end, or back to the queue for a few
// seconds while the case's documents are still being processed.
void run_case_job(store::Connection& c, const pipeline::ClaimedJob& job, const std::string& owner,
                  int lease_seconds);

}  // namespace merid::server::intelligence
