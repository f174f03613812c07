#pragma once
// All SQL of the processing queue: the documents waiting, running or failed in the caller's
// visible cases, the counters beside them, and moving a case's staged documents on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "auth/access.hpp"
#include "pipeline/integrity.hpp"
#include "pipeline/upload_store.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

// What a queue row is built from: the document's outcome and processing record, with its
// latest processing run.
struct QueueSource {
    DocumentOutcome outcome;
    TraceRow trace;
    std::optional<std::string> document_type;
    std::optional<std::int64_t> job_id;
    std::optional<std::int64_t> job_priority;
    std::optional<std::string> job_progress;  // the step a running job is on
    bool job_due = true;                      // a queued job whose not-before time has passed
    std::int64_t case_priority = 3;           // what a run queued for the case now would get
};

// Documents of the cases in `scope`, not dismissed, that are staged, have a queued or running
// processing run, or failed (junk included); in no particular order.
std::vector<QueueSource> queue_sources(store::Connection& c, const auth::CaseScope& scope);

// Documents of the cases in `scope` that wait for a person's classification review.
std::int64_t count_needs_review(store::Connection& c, const auth::CaseScope& scope);

// Documents of the cases in `scope` whose processing run completed at or after `since`.
std::int64_t count_completed_since(store::Connection& c, const auth::CaseScope& scope,
                                   const std::string& since);

// Takes the case's staged documents (dismissed ones left alone) out of staging and queues a
// batch run of each that has none queued or running; returns the documents taken.
std::int64_t move_staged_on(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::pipeline
