#pragma once
// All SQL of ingestion recovery: documents' processing outcomes, retries, dismissals and the
// bulk recovery jobs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "auth/access.hpp"
#include "pipeline/integrity.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

inline constexpr const char* kProcessKind = "document.process";
inline constexpr const char* kCaseRetryKind = "case.retry_failed";
inline constexpr const char* kPortfolioRetryKind = "portfolio.retry_failed";

// Every document of the case with its processing outcome, in filing order.
std::vector<DocumentOutcome> case_outcomes(store::Connection& c, std::int64_t case_id);

// The document's outcome, or nothing when no row has this id.
std::optional<DocumentOutcome> document_outcome(store::Connection& c, std::int64_t id);

// The documents of the cases in `scope` that are not plainly processed (no text, a skip, junk, a
// failure), dismissed ones left out.
std::vector<DocumentOutcome> unfinished_outcomes(store::Connection& c,
                                                 const auth::CaseScope& scope);

// The case's caption, "" when no case has this id.
std::string case_caption(store::Connection& c, std::int64_t case_id);

// The latest filing, processing or dismissal time among the case's documents, if any.
std::optional<std::string> last_activity(store::Connection& c, std::int64_t case_id);

struct QueuedRetry {
    std::int64_t job_id = 0;
    std::int64_t retry_count = 0;
};

// Counts one visible retry of the document, clears a junk verdict (the new run decides again),
// takes it out of staging, marks it active and queues a processing run with `payload`, queued
// by `parent_id` when a bulk job asked.
QueuedRetry queue_retry(store::Connection& c, const DocumentOutcome& d,
                        std::optional<std::int64_t> parent_id, const std::string& payload);

struct Dismissal {
    bool already = false;  // dismissed before this call; nothing changed
    std::string dismissed_at;
    std::optional<std::int64_t> dismissed_by;
    std::int64_t cancelled_jobs = 0;
};

// Sets the document aside (who, when; the row stays) and cancels its queued or running
// processing. A second call changes nothing. The row must exist.
Dismissal dismiss_document(store::Connection& c, std::int64_t id, std::int64_t by_user);

// Queues a job of `kind` with `payload`; returns its id.
std::int64_t queue_job(store::Connection& c, const std::string& kind,
                       std::optional<std::int64_t> case_id, const std::string& payload);

struct OpenJob {
    std::int64_t id = 0;
    std::optional<std::int64_t> case_id;
    std::string payload;
};

// The queued or running jobs of `kind`, oldest first.
std::vector<OpenJob> open_jobs(store::Connection& c, const std::string& kind);

// Documents of the case whose bulk-retry processing is queued or running.
std::int64_t open_bulk_runs(store::Connection& c, std::int64_t case_id);

// Processing runs queued by the job that are still queued or running.
std::int64_t open_children(store::Connection& c, std::int64_t parent_id);

// Documents with no outcome at all (no text, no skip, no verdict) and no queued or running
// processing, dismissed and junk ones left out.
std::vector<DocumentOutcome> unworked_documents(store::Connection& c);

// Queues a processing run of the document with `payload`, counting no retry.
void queue_reprocessing(store::Connection& c, const DocumentOutcome& d, const std::string& payload);

}  // namespace merid::server::pipeline
