/*
 * Moves durable jobs through their states in the `jobs` table: queued, running, then complete,
 * failed or queued again. A claim chooses a job and marks it running in one UPDATE, raising
 * `attempts` and naming an owner. Renewing, completing, failing and deferring match on that owner,
 * so a worker whose job has passed to another changes nothing. ISO times are compared as text,
 * which needs them all in one format.
 */
#include "pipeline/jobs_store.hpp"

namespace merid::server::pipeline {

bool processing_waiting(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare(
        "SELECT 1 FROM jobs WHERE document_id = ? AND kind = 'document.process' AND "
        "state IN ('queued', 'running') LIMIT 1");
    st.bind(1, document_id);
    return st.step();
}

// Returns SQL text with `case_sql` spliced in as it is, so pass a placeholder or column, not
// outside input. For `?1` and Batch the result ends in `= 1 THEN 1 ELSE 3 END`; a case that is not
// found makes the subquery NULL and falls to the ELSE.
std::string priority_sql(const std::string& case_sql, JobPriority base) {
    const auto n = std::to_string(static_cast<int>(base));
    if (base == JobPriority::Recovery) return n;
    return "CASE WHEN (SELECT is_priority FROM cases WHERE id = " + case_sql + ") = 1 THEN " +
           std::to_string(static_cast<int>(JobPriority::HotCase)) + " ELSE " + n + " END";
}

void queue_processing(store::Connection& c, std::int64_t case_id, std::int64_t document_id,
                      const std::string& payload, JobPriority priority) {
    // Numbered parameters let `?1` serve both as the inserted case and inside the priority
    // subquery. No transaction is opened here; the caller needs one if job and document must
    // change together.
    c.prepare(
         "INSERT INTO jobs (kind, case_id, document_id, payload, created_at, priority) "
         "VALUES ('document.process', ?1, ?2, ?3, ?4, " +
         priority_sql("?1", priority) + ")")
        .bind_all(case_id, document_id, payload, store::now_iso())
        .run();
    c.prepare("UPDATE documents SET operational_state = 'active' WHERE id = ?")
        .bind_all(document_id)
        .run();
}

void set_job_progress(store::Connection& c, std::int64_t job_id, const std::string& step) {
    c.prepare("UPDATE jobs SET progress = ? WHERE id = ? AND state = 'running'")
        .bind_all(step, job_id)
        .run();
}

// RETURNING gives a row just when the update matched, so the first step is the answer. The old
// expiry is not tested: an overdue lease can be renewed while no other worker has taken the job.
bool renew_lease(store::Connection& c, std::int64_t job_id, const std::string& owner,
                 int lease_seconds) {
    auto st = c.prepare(
        "UPDATE jobs SET lease_expires = ? WHERE id = ? AND lease_owner = ? AND state = 'running' "
        "RETURNING id");
    st.bind_all(store::iso_from_now(lease_seconds), job_id, owner);
    return st.step();
}

std::optional<ClaimedJob> claim_processing(store::Connection& c, const std::string& owner,
                                           int lease_seconds) {
    const auto now = store::now_iso();
    // Counting the attempt at the claim means a crash uses one up too. `coalesce` keeps the first
    // start time across retries, while progress is cleared so that no step of an earlier attempt
    // shows.
    auto claim = c.prepare(
        "UPDATE jobs SET state = 'running', lease_owner = ?, lease_expires = ?, "
        "attempts = attempts + 1, started_at = coalesce(started_at, ?), progress = NULL "
        "WHERE id = (SELECT id FROM jobs WHERE kind = 'document.process' AND "
        "(state = 'queued' OR (state = 'running' AND lease_expires < ?)) "
        "ORDER BY priority, id LIMIT 1) "
        "RETURNING id, document_id, attempts, max_attempts");
    claim.bind_all(owner, store::iso_from_now(lease_seconds), now, now);
    if (!claim.step()) return std::nullopt;
    ClaimedJob job;
    job.id = claim.get_int(0);
    job.document_id = claim.is_null(1) ? 0 : claim.get_int(1);
    job.attempts = claim.get_int(2);
    job.max_attempts = claim.get_int(3);
    return job;
}

void complete_job(store::Connection& c, std::int64_t job_id, const std::string& owner,
                  const std::string& result) {
    c.prepare(
         "UPDATE jobs SET state = 'complete', result = ?, error = NULL, finished_at = ?, "
         "lease_owner = NULL, lease_expires = NULL WHERE id = ? AND lease_owner = ?")
        .bind_all(result, store::now_iso(), job_id, owner)
        .run();
}

// `final` picks the state and, bound again, whether `finished_at` is set. `attempts` stays as it
// is because the claim already counted this one; the error remains readable while the job waits.
void fail_attempt(store::Connection& c, std::int64_t job_id, const std::string& owner, bool final,
                  const std::string& error) {
    c.prepare(
         "UPDATE jobs SET state = ?, error = ?, lease_owner = NULL, lease_expires = NULL, "
         "finished_at = CASE WHEN ? THEN ? ELSE NULL END WHERE id = ? AND lease_owner = ?")
        .bind_all(final ? "failed" : "queued", error, final, store::now_iso(), job_id, owner)
        .run();
}

ReclaimedLeases reclaim_leases(store::Connection& c) {
    ReclaimedLeases out;
    store::Transaction tx(c);
    const auto now = store::now_iso();
    // Must run before the requeue below, which takes whatever is still running. With max_attempts
    // 3, a job at 3 attempts fails here and one at 2 is queued again; in the other order both
    // would be queued.
    auto failed = c.prepare(
        "UPDATE jobs SET state = 'failed', lease_owner = NULL, lease_expires = NULL, "
        "finished_at = ?, error = 'The service stopped during every attempt.' "
        "WHERE state = 'running' AND attempts >= max_attempts RETURNING document_id");
    failed.bind_all(now);
    while (failed.step()) {
        ++out.failed;
        if (!failed.is_null(0)) out.failed_documents.push_back(failed.get_int(0));
    }
    failed.reset();
    auto requeued = c.prepare(
        "UPDATE jobs SET state = 'queued', lease_owner = NULL, lease_expires = NULL, "
        "error = 'The service stopped during an attempt.' WHERE state = 'running' RETURNING id");
    while (requeued.step()) ++out.requeued;
    requeued.reset();
    tx.commit();
    return out;
}

std::optional<ClaimedJob> claim_next_job(store::Connection& c, const std::string& owner,
                                         int lease_seconds) {
    const auto now = store::now_iso();
    // `not_before` holds back queued jobs alone; a running job with an expired lease is taken
    // regardless of it. A job due exactly now qualifies (`<=`), while a lease ending exactly now
    // has not run out yet (`<`).
    auto claim = c.prepare(
        "UPDATE jobs SET state = 'running', lease_owner = ?, lease_expires = ?, "
        "attempts = attempts + 1, started_at = coalesce(started_at, ?), progress = NULL "
        "WHERE id = (SELECT id FROM jobs WHERE (state = 'queued' AND (not_before IS NULL OR "
        "not_before <= ?)) OR (state = 'running' AND lease_expires < ?) "
        "ORDER BY priority, id LIMIT 1) "
        "RETURNING id, document_id, attempts, max_attempts, kind, case_id, payload");
    claim.bind_all(owner, store::iso_from_now(lease_seconds), now, now, now);
    if (!claim.step()) return std::nullopt;
    ClaimedJob job;
    job.id = claim.get_int(0);
    job.document_id = claim.is_null(1) ? 0 : claim.get_int(1);
    job.attempts = claim.get_int(2);
    job.max_attempts = claim.get_int(3);
    job.kind = claim.get_text(4);
    job.case_id = claim.get_opt_int(5);
    job.payload = claim.get_text(6);
    return job;
}

void defer_job(store::Connection& c, std::int64_t job_id, const std::string& owner, int seconds,
               const std::string& payload) {
    // Takes back the claim's increment: a job claimed at 0 attempts goes to 1, returns to 0 here
    // and reaches 1 again at its next claim.
    c.prepare(
         "UPDATE jobs SET state = 'queued', lease_owner = NULL, lease_expires = NULL, "
         "attempts = attempts - 1, not_before = ?, payload = ? WHERE id = ? AND lease_owner = ?")
        .bind_all(store::iso_from_now(seconds), payload, job_id, owner)
        .run();
}

}  // namespace merid::server::pipeline
