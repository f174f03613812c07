#pragma once
// The durable chain of an intake run. `intake.list` lists the folder and records every file as
// pending; `intake.file` settles one pending file per claim (so a stopped service redoes at most
// the file it was on, and filing and the file's state change commit together, so nothing is
// filed twice) and queues itself again until none is left; `intake.finish` waits for the filed
// documents' processing and ends the run.

#include <string>

#include "app/services.hpp"
#include "pipeline/intake/store.hpp"
#include "pipeline/jobs_store.hpp"

namespace merid::server::pipeline::intake {

// True for the kinds of the chain.
bool is_intake_kind(const std::string& kind);

// Runs a claimed job of the chain to its next state.
void run_intake_job(app::Services& s, store::Connection& c, const ClaimedJob& job,
                    const std::string& owner);

// The run asked for a briefing of its case: once the run has completed, a `case.brief` run of the
// case is queued (or the one already queued is kept), for the user who started the intake.
void hand_off_briefing(store::Connection& c, const RunRecord& run);

}  // namespace merid::server::pipeline::intake
