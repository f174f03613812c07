#pragma once
// The durable case runs: `case.extract` reads the case's pending documents for facts, one
// committed document at a time, then rebuilds the analysis and action items and seals a snapshot
// when the record changed; `case.brief` does the same and writes a briefing.

#include <functional>
#include <string>

#include "app/services.hpp"
#include "pipeline/jobs_store.hpp"
#include "store/database.hpp"

namespace merid::server::intelligence {

enum class RunOutcome { Done, WaitingForProcessing };

// The work of a run. `renew` is called after each document. The model provider of the user who
// asked (`requested_by`; 0 for the seed's runs, which use the rules alone) adds the facts it
// quotes from the passages to the local rules'. While documents of the case are still being
// processed, it reads what is ready and says so.
RunOutcome update_case(app::Services& s, store::Connection& c, std::int64_t case_id, bool brief,
                       const std::function<void()>& renew, std::int64_t requested_by);

// Runs a claimed `case.extract` or `case.brief` job to its end, or back to the queue for a few
// seconds while the case's documents are still being processed.
void run_case_job(app::Services& s, store::Connection& c, const pipeline::ClaimedJob& job,
                  const std::string& owner, int lease_seconds);

}  // namespace merid::server::intelligence
