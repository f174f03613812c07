/*
 * Carries out the queued recovery jobs and the audit for documents without an outcome. A claimed
 * job is dispatched by kind: a case retry queues all its runs and completes at once, while a
 * portfolio run handles one productive case per claim, stores its position in its own payload and
 * defers itself. Queuing the runs and updating the parent job share a transaction, so a failure
 * between them can't leave one without the other. An exception from a handler becomes a failed
 * attempt.
 */
#include "pipeline/recovery_jobs.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/json.hpp>

#include "pipeline/integrity.hpp"
#include "pipeline/job_payload.hpp"
#include "pipeline/recovery_store.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

namespace {

// How long a portfolio run waits before it looks again at the runs it queued.
constexpr int kWaitSeconds = 1;

// `parent_job_id` ties the run to the job that queued it.
std::string child_payload(const char* reason, std::int64_t parent, std::int64_t retry_count) {
    json::object p;
    p["reason"] = reason;
    p["force_ocr"] = true;
    p["parent_job_id"] = parent;
    p["retry_count"] = retry_count + 1;
    return json::serialize(p);
}

void run_case_retry(store::Connection& c, const ClaimedJob& job, const std::string& owner) {
    const auto payload = payload_object(job.payload);
    store::Transaction tx(c);
    std::int64_t queued = 0;
    for (const auto id : payload_ids(payload, "document_ids")) {
        const auto d = document_outcome(c, id);
        // The list was made when the job was queued, so each document is looked up again: it may
        // since have vanished, changed case, started processing or stopped being a retryable
        // failure.
        if (!d || d->case_id != job.case_id || d->work_open) continue;
        if (bucket_of(*d) != Bucket::Failed || !retryable(*d)) continue;
        queue_retry(c, *d, job.id, child_payload("bulk_retry", job.id, d->retry_count));
        ++queued;
    }
    json::object result;
    result["queued"] = queued;
    complete_job(c, job.id, owner, json::serialize(result));
    tx.commit();
}

// Queues the case's recoverable documents; returns how many.
std::int64_t queue_case_recovery(store::Connection& c, std::int64_t case_id, std::int64_t parent,
                                 bool include_empty_ocr) {
    std::int64_t queued = 0;
    for (const auto& d : case_outcomes(c, case_id)) {
        if (d.work_open || !retryable(d)) continue;
        // Failures pass in any case; an empty OCR result passes only when the run was started with
        // that option.
        if (bucket_of(d) != Bucket::Failed && !(include_empty_ocr && empty_ocr_candidate(d))) {
            continue;
        }
        queue_retry(c, d, parent, child_payload("portfolio_recovery", parent, d.retry_count));
        ++queued;
    }
    return queued;
}

void run_portfolio_retry(store::Connection& c, const ClaimedJob& job, const std::string& owner) {
    auto payload = payload_object(job.payload);
    // Runs queued for the previous case are still open, so the job goes back with its payload
    // unchanged and looks again later.
    if (open_children(c, job.id) > 0) {
        defer_job(c, job.id, owner, kWaitSeconds, job.payload);
        return;
    }
    const auto cases = payload_ids(payload, "case_ids");
    const auto* include = payload.if_contains("include_empty_ocr");
    // A missing or non-boolean flag counts as false.
    const bool include_empty_ocr = include && include->is_bool() && include->as_bool();
    auto next =
        static_cast<std::size_t>(std::max<std::int64_t>(payload_int(payload, "next", 0), 0));
    auto total = payload_int(payload, "queued", 0);
    store::Transaction tx(c);
    std::int64_t queued = 0;
    // Cases with nothing to queue are passed over in the same claim. For cases 4, 7 and 9 where
    // only 7 has work, 3 documents, the first claim ends with `next` 2 and `queued` 3; the next
    // one finds nothing in 9 and completes with 3 cases and 3 queued.
    while (next < cases.size() && queued == 0) {
        queued = queue_case_recovery(c, cases[next], job.id, include_empty_ocr);
        ++next;
    }
    total += queued;
    payload["next"] = static_cast<std::int64_t>(next);
    payload["queued"] = total;
    if (queued > 0) {
        defer_job(c, job.id, owner, kWaitSeconds, json::serialize(payload));
    } else {
        json::object result;
        result["cases"] = static_cast<std::int64_t>(cases.size());
        result["queued"] = total;
        complete_job(c, job.id, owner, json::serialize(result));
    }
    tx.commit();
}

}  // namespace

void run_recovery_job(store::Connection& c, const ClaimedJob& job, const std::string& owner) {
    try {
        if (job.kind == kCaseRetryKind) {
            run_case_retry(c, job, owner);
        } else if (job.kind == kPortfolioRetryKind) {
            run_portfolio_retry(c, job, owner);
        } else {
            fail_attempt(c, job.id, owner, true, "No worker runs jobs of kind " + job.kind + ".");
        }
    } catch (const std::exception& e) {
        spdlog::warn("job {} ({}) attempt {} failed: {}", job.id, job.kind, job.attempts, e.what());
        // The handler's transaction object is already destroyed when this runs, so the failure is
        // recorded outside it. The attempt is final once `attempts` reaches `max_attempts`.
        fail_attempt(c, job.id, owner, job.attempts >= job.max_attempts, e.what());
    }
}

int queue_unworked_documents(store::Connection& c) {
    store::Transaction tx(c);
    int queued = 0;
    for (const auto& d : unworked_documents(c)) {
        // The store's selection is narrowed by the same bucket rule the integrity counts use, so
        // only documents counted as unaccounted are queued.
        if (bucket_of(d) != Bucket::Unaccounted) continue;
        queue_reprocessing(c, d, R"({"reason":"startup_audit"})");
        ++queued;
    }
    tx.commit();
    return queued;
}

}  // namespace merid::server::pipeline
