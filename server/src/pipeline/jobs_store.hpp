#pragma once
// All SQL over the durable jobs that process documents.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace merid::server::pipeline {

// True when a processing run of the document is queued or running.
bool processing_waiting(store::Connection& c, std::int64_t document_id);

// The claim order of a job: lower goes first, then older.
enum class JobPriority : int { HotCase = 1, Upload = 2, Batch = 3, Recovery = 4 };

// SQL for the priority of a processing run of the case `case_sql` queued as `base`: a hot case's
// documents go first, except in recovery, which waits behind everything else.
std::string priority_sql(const std::string& case_sql, JobPriority base);

// Queues a processing run of the document with the payload (JSON text); the document is
// `active` from then on until the run records its outcome.
void queue_processing(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      const std::string& payload, JobPriority priority = JobPriority::Batch);

// Records the step a running job is on (`text_extraction`, `ocr`, `classification`,
// `indexing`); cleared when the job is claimed again.
void set_job_progress(store::Connection& c, std::int64_t job_id, const std::string& step);

struct ClaimedJob {
    std::int64_t id = 0;
    std::int64_t document_id = 0;  // 0 when the job names no document
    std::int64_t attempts = 0;     // this one included
    std::int64_t max_attempts = 0;
    std::string kind;                     // set by claim_next_job
    std::optional<std::int64_t> case_id;  // set by claim_next_job
    std::string payload;                  // set by claim_next_job (JSON text)
};

// Leases the first queued processing job in claim order (priority, then age), or one whose lease
// ran out, to `owner` for `lease_seconds`; nothing when none is waiting.
std::optional<ClaimedJob> claim_processing(store::Connection& c, const std::string& owner,
                                           int lease_seconds);

// Extends the lease `owner` holds on a running job by `lease_seconds` from now; false when it no
// longer holds it.
bool renew_lease(store::Connection& c, std::int64_t job_id, const std::string& owner,
                 int lease_seconds);

// Completes a job `owner` still holds, with its result (JSON text).
void complete_job(store::Connection& c, std::int64_t job_id, const std::string& owner,
                  const std::string& result);

// Ends an attempt of a job `owner` still holds: back to the queue, or failed for good when
// `final`.
void fail_attempt(store::Connection& c, std::int64_t job_id, const std::string& owner, bool final,
                  const std::string& error);

struct ReclaimedLeases {
    int requeued = 0;                            // claimable again at once
    int failed = 0;                              // no attempt was left
    std::vector<std::int64_t> failed_documents;  // the documents of the failed jobs
};

// Ends every lease of every running job at once, for a service starting on a store no other
// service may use (it holds the data directory's lock, so no lease has a live holder). The
// interrupted attempt counts: a job with attempts left is queued again, one without fails for
// good.
ReclaimedLeases reclaim_leases(store::Connection& c);

// Leases the first claimable job of any kind in claim order (priority, then age) (queued and due,
// or with a lease run out) to `owner`; nothing when none is. A job whose not-before time lies ahead
// is not due.
std::optional<ClaimedJob> claim_next_job(store::Connection& c, const std::string& owner,
                                         int lease_seconds);

// Puts a job `owner` holds back in the queue, due in `seconds`, with a new payload; the wait is
// not counted as an attempt.
void defer_job(store::Connection& c, std::int64_t job_id, const std::string& owner, int seconds,
               const std::string& payload);

}  // namespace merid::server::pipeline
