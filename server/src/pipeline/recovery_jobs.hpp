#pragma once
// The durable jobs of recovery: a case's bulk retry and the portfolio recovery run, and the
// start-up audit that gives every document an outcome.

#include <string>

#include "pipeline/jobs_store.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

// Runs a claimed job that is not a document's processing: a case's bulk retry queues a
// processing run of each failure still retryable; a portfolio run takes its cases one at a
// time, waiting (not-before) while the runs it queued for one case are open. A kind no handler
// knows fails for good.
void run_recovery_job(store::Connection& c, const ClaimedJob& job, const std::string& owner);

// Queues processing for every document left with no outcome and no open processing run (a run
// lost with a stopped service, a filing that never queued one); returns how many.
int queue_unworked_documents(store::Connection& c);

}  // namespace merid::server::pipeline
