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

// Queues a processing run of the document with the payload (JSON text); the document is
// `active` from then on until the run records its outcome.
void queue_processing(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      const std::string& payload);

struct ClaimedJob {
    std::int64_t id = 0;
    std::int64_t document_id = 0;  // 0 when the job names no document
    std::int64_t attempts = 0;     // this one included
    std::int64_t max_attempts = 0;
    std::string kind;                     // set by claim_next_job
    std::optional<std::int64_t> case_id;  // set by claim_next_job
    std::string payload;                  // set by claim_next_job (JSON text)
};

// Leases the oldest queued processing job, or one whose lease ran out, to `owner` for
// `lease_seconds`; nothing when none is waiting.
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

// Leases the oldest claimable job of any kind (queued and due, or with a lease run out) to
// `owner`; nothing when none is. A job whose not-before time lies ahead is not due.
std::optional<ClaimedJob> claim_next_job(store::Connection& c, const std::string& owner,
                                         int lease_seconds);

// Puts a job `owner` holds back in the queue, due in `seconds`, with a new payload; the wait is
// not counted as an attempt.
void defer_job(store::Connection& c, std::int64_t job_id, const std::string& owner, int seconds,
               const std::string& payload);

}  // namespace merid::server::pipeline
