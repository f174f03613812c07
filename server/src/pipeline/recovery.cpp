/*
 * Decides what may be retried, dismissed or recovered and builds the JSON answers for it. A single
 * retry queues its processing run directly, whereas the case-wide and portfolio-wide retries only
 * queue a parent job whose payload lists the ids; the job runner later queues the individual runs.
 * The functions that write check the current state and queue inside one transaction, and a refusal
 * returns before the commit with nothing written. Parent payloads are also read back here to tell
 * whether a bulk run is still under way, so their keys are shared with the runner.
 */
#include "pipeline/recovery.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "auth/access.hpp"
#include "pipeline/job_payload.hpp"
#include "pipeline/recovery_store.hpp"
#include "util/json_fields.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

// `retry_count` is the count before this retry, and the payload carries the new one: a document
// retried 2 times so far gets 3.
std::string retry_payload(const std::string& reason, std::int64_t retry_count) {
    json::object p;
    p["reason"] = reason;
    p["force_ocr"] = true;
    p["retry_count"] = retry_count + 1;
    return json::serialize(p);
}

namespace {

// Cases of open portfolio runs the caller may see that the run has not reached yet.
std::int64_t visible_cases_in_runs(store::Connection& c, const http::Principal& who) {
    // A set, because two open runs may list the same case, which should count once.
    std::set<std::int64_t> cases;
    for (const auto& job : open_jobs(c, kPortfolioRetryKind)) {
        const auto payload = payload_object(job.payload);
        const auto ids = payload_ids(payload, "case_ids");
        // The case in progress (the one before `next`) counts as still to run.
        const auto from = std::max<std::int64_t>(payload_int(payload, "next", 0) - 1, 0);
        // `next` is already past the case whose runs are open, so the scan starts one earlier:
        // with 5 ids and `next` 3 it begins at index 2 and covers 3 cases. With `next` 0 the lower
        // bound of 0 keeps the index from going negative. A start beyond the list simply skips the
        // loop.
        for (auto i = static_cast<std::size_t>(from); i < ids.size(); ++i) {
            if (auth::can_see_case(c, who, ids[i])) cases.insert(ids[i]);
        }
    }
    return static_cast<std::int64_t>(cases.size());
}

}  // namespace

// The order of the checks decides the answer: a missing document first, then a dismissed one, then
// open work, then the limit. A document on its last permitted retry is thus reported as being
// processed while that run is open, not as having reached the limit.
RetryAnswer retry_document(store::Connection& c, std::int64_t document_id) {
    store::Transaction tx(c);
    const auto d = document_outcome(c, document_id);
    RetryAnswer a;
    a.document_id = document_id;
    if (!d) {
        a.status = "failed";
        a.reason = "not_found";
        a.detail = "The document no longer exists.";
        return a;
    }
    a.retry_count = d->retry_count;
    if (d->dismissed) {
        a.status = "dismissed";
        a.reason = "dismissed";
        a.detail = "This document was dismissed; upload a new source file to process it again.";
        return a;
    }
    // Counts as success although nothing is queued, so the answer has no `job_id` and the retry
    // count stays as it was.
    if (d->work_open) {
        a.ok = true;
        a.status = "reprocessing";
        a.work = "ocr_reindex";
        a.detail = "This document is already being processed.";
        return a;
    }
    if (d->retry_count >= kRetryLimit) {
        a.status = "needs_decision";
        a.reason = "retry_limit_reached";
        a.detail = "Document #" + std::to_string(document_id) + " reached its limit of " +
                   std::to_string(kRetryLimit) +
                   " retries — dismiss it to keep its failure history, or upload a new source "
                   "file.";
        return a;
    }
    // The run has no parent job, which sets a person's single retry apart from the bulk runs. The
    // payload is built from the count read in this transaction.
    const auto q = queue_retry(c, *d, std::nullopt, retry_payload("retry", d->retry_count));
    tx.commit();
    a.ok = true;
    a.status = "reprocessing";
    a.work = "ocr_reindex";
    // Replaces the earlier count with the one `queue_retry` reports.
    a.retry_count = q.retry_count;
    a.job_id = q.job_id;
    a.detail = "Text extraction with OCR and indexing queued.";
    return a;
}

// The answer is filled after the commit from what the store returned. `already` is passed on so
// that a repeated dismissal is told apart from the first one; neither is treated as an error.
DismissAnswer dismiss(store::Connection& c, std::int64_t document_id, std::int64_t by_user) {
    store::Transaction tx(c);
    const auto d = dismiss_document(c, document_id, by_user);
    tx.commit();
    DismissAnswer a;
    a.document_id = document_id;
    a.already_dismissed = d.already;
    a.dismissed_at = d.dismissed_at;
    a.dismissed_by = d.dismissed_by;
    a.cancelled_jobs = d.cancelled_jobs;
    return a;
}

// A bulk retry has two phases, and both must block a second start. While the parent job is open,
// the documents it lists are counted; after it has finished, the runs it queued are still found by
// `open_bulk_runs`.
BulkRetryAnswer retry_case_failures(store::Connection& c, std::int64_t case_id) {
    store::Transaction tx(c);
    BulkRetryAnswer a;
    std::int64_t waiting = 0;
    bool parent_open = false;
    for (const auto& job : open_jobs(c, kCaseRetryKind)) {
        if (job.case_id != case_id) continue;
        parent_open = true;
        waiting += static_cast<std::int64_t>(
            payload_ids(payload_object(job.payload), "document_ids").size());
    }
    waiting += open_bulk_runs(c, case_id);
    // `parent_open` is tested on its own because an open parent whose payload yields no ids would
    // leave `waiting` at 0.
    if (parent_open || waiting > 0) {
        a.already_running = true;
        a.queued = waiting;
        return a;
    }
    json::array ids;
    for (const auto& d : case_outcomes(c, case_id)) {
        // Only the choice of documents is made here. The parent job tests each one again when it
        // runs, so `queued` is an upper bound on the runs that follow.
        if (bucket_of(d) == Bucket::Failed && retryable(d)) ids.emplace_back(d.id);
    }
    // The size has to be taken before `ids` is moved into the payload.
    a.queued = static_cast<std::int64_t>(ids.size());
    // With nothing to retry no job is created: the answer says 0 queued, not already running, and
    // has no `job_id`.
    if (ids.empty()) return a;
    json::object payload;
    payload["document_ids"] = std::move(ids);
    a.job_id = queue_job(c, kCaseRetryKind, case_id, json::serialize(payload));
    tx.commit();
    return a;
}

// Groups the visible unfinished documents by case and then adds the cases up. `start_recovery`
// picks its cases from this same result, so a change to the counting here also changes what a
// portfolio run covers.
RecoveryPreview preview_recovery(store::Connection& c, const http::Principal& who) {
    std::map<std::int64_t, RecoveryCase> by_case;
    for (const auto& d : unfinished_outcomes(c, auth::case_scope(who))) {
        const bool failure = bucket_of(d) == Bucket::Failed && retryable(d);
        // Excluding failures keeps a document from being counted in both groups. `decide` is
        // tested independently of the two.
        const bool empty = !failure && empty_ocr_candidate(d) && retryable(d);
        const bool decide = needs_decision(d);
        if (!failure && !empty && !decide) continue;
        // `operator[]` creates the entry, which is why documents with nothing to report are
        // skipped above; otherwise their cases would be listed with zeros.
        auto& rc = by_case[d.case_id];
        rc.case_id = d.case_id;
        rc.failures += failure ? 1 : 0;
        rc.empty_ocr_candidates += empty ? 1 : 0;
        rc.needs_decision += decide ? 1 : 0;
    }
    RecoveryPreview p;
    for (auto& [id, rc] : by_case) {
        rc.case_caption = case_caption(c, id);
        p.failures += rc.failures;
        p.empty_ocr_candidates += rc.empty_ocr_candidates;
        p.needs_decision += rc.needs_decision;
        // Cases that only need a decision are listed but not counted here. One case with 2
        // failures and another with 3 decisions give 2 entries in `cases` and a
        // `cases_recoverable` of 1.
        if (rc.failures + rc.empty_ocr_candidates > 0) ++p.cases_recoverable;
        // `rc` is emptied by the move, so its numbers are added to the totals first.
        p.cases.push_back(std::move(rc));
    }
    return p;
}

RecoveryStart start_recovery(store::Connection& c, const http::Principal& who,
                             bool include_empty_ocr) {
    store::Transaction tx(c);
    RecoveryStart s;
    // Only cases this caller can see count as running. An open run over other cases doesn't block
    // the start, and its size isn't disclosed.
    if (const auto running = visible_cases_in_runs(c, who); running > 0) {
        s.cases = running;
        s.already_running = true;
        return s;
    }
    json::array case_ids;
    for (const auto& rc : preview_recovery(c, who).cases) {
        // A case with only decisions to make is left out. One with only empty OCR results goes in
        // when the caller asked for them.
        if (rc.failures > 0 || (include_empty_ocr && rc.empty_ocr_candidates > 0)) {
            case_ids.emplace_back(rc.case_id);
        }
    }
    s.cases = static_cast<std::int64_t>(case_ids.size());
    if (case_ids.empty()) return s;
    json::object payload;
    payload["case_ids"] = std::move(case_ids);
    payload["include_empty_ocr"] = include_empty_ocr;
    // `next` is the runner's position in `case_ids`; the runner writes it back as it moves on.
    payload["next"] = 0;
    payload["requested_by"] = who.user_id;
    // The job belongs to no single case, so it is queued without a case id.
    s.job_id = queue_job(c, kPortfolioRetryKind, std::nullopt, json::serialize(payload));
    tx.commit();
    return s;
}

// Boost.JSON finds this overload when the answer is converted to a value. `retry_limit` is the
// struct's default, as `retry_document` doesn't set it.
void tag_invoke(json::value_from_tag, json::value& jv, const RetryAnswer& a) {
    json::object o;
    o["ok"] = a.ok;
    o["status"] = a.status;
    util::put_present(o, "work", a.work);
    o["document_id"] = a.document_id;
    o["retry_count"] = a.retry_count;
    o["retry_limit"] = a.retry_limit;
    util::put_present(o, "job_id", a.job_id);
    util::put_present(o, "reason", a.reason);
    util::put_present(o, "detail", a.detail);
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const DismissAnswer& a) {
    json::object o;
    o["ok"] = a.ok;
    o["status"] = a.status;
    o["document_id"] = a.document_id;
    o["already_dismissed"] = a.already_dismissed;
    o["dismissed_at"] = a.dismissed_at;
    util::put_nullable(o, "dismissed_by", a.dismissed_by);
    o["cancelled_jobs"] = a.cancelled_jobs;
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const BulkRetryAnswer& a) {
    json::object o;
    o["queued"] = a.queued;
    o["already_running"] = a.already_running;
    util::put_present(o, "job_id", a.job_id);
    jv = std::move(o);
}

// `totals.cases` is the number of recoverable cases and can be smaller than the length of the
// `cases` array, which also holds cases awaiting only a decision.
void tag_invoke(json::value_from_tag, json::value& jv, const RecoveryPreview& p) {
    json::object totals;
    totals["empty_ocr_candidates"] = p.empty_ocr_candidates;
    totals["failures"] = p.failures;
    totals["needs_decision"] = p.needs_decision;
    totals["cases"] = p.cases_recoverable;
    json::array cases;
    for (const auto& rc : p.cases) {
        json::object o;
        o["case_id"] = rc.case_id;
        o["case_caption"] = rc.case_caption;
        o["failures"] = rc.failures;
        o["empty_ocr_candidates"] = rc.empty_ocr_candidates;
        o["needs_decision"] = rc.needs_decision;
        cases.emplace_back(std::move(o));
    }
    jv = json::object{{"totals", std::move(totals)}, {"cases", std::move(cases)}};
}

void tag_invoke(json::value_from_tag, json::value& jv, const RecoveryStart& s) {
    json::object o;
    o["cases"] = s.cases;
    o["already_running"] = s.already_running;
    util::put_present(o, "job_id", s.job_id);
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const IntegrityCounts& n) {
    json::object o;
    o["received"] = n.received;
    o["processed"] = n.processed;
    o["processing"] = n.processing;
    o["failed"] = n.failed;
    o["unaccounted"] = n.unaccounted;
    o["junk"] = n.junk;
    o["dismissed"] = n.dismissed;
    o["skipped"] = n.skipped;
    util::put_nullable(o, "last_activity", n.last_activity);
    jv = std::move(o);
}

// Regroups flat counts into nested objects. The non-text total is computed here, so 3 photographs
// and 2 media files give 5, and `processed` appears under the name `text_extracted`.
void tag_invoke(json::value_from_tag, json::value& jv, const IntegrityBreakdown& b) {
    json::object non_text;
    non_text["total"] = b.photographs + b.media;
    non_text["photographs"] = b.photographs;
    non_text["media"] = b.media;
    json::object ingestion;
    ingestion["received"] = b.counts.received;
    ingestion["text_extracted"] = b.counts.processed;
    ingestion["failed"] = b.counts.failed;
    ingestion["processing"] = b.counts.processing;
    ingestion["unaccounted"] = b.counts.unaccounted;
    json::object o;
    o["non_text"] = std::move(non_text);
    o["no_text_found"] = b.no_text_found;
    o["blank"] = b.blank;
    o["no_text_recoverable"] = b.no_text_recoverable;
    o["file_ingestion"] = std::move(ingestion);
    o["intelligence"] = json::object{{"failed", b.intelligence_failed}};
    o["recovery"] = json::object{{"retryable", b.retryable_failures}};
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const FailureEntry& e) {
    json::object o;
    o["document_id"] = e.document_id;
    o["filename"] = e.filename;
    o["reason"] = e.reason;
    util::put_nullable(o, "detail", e.detail);
    o["kind"] = e.kind;
    o["retry_count"] = e.retry_count;
    o["retry_limit"] = e.retry_limit;
    o["retryable"] = e.retryable;
    util::put_present(o, "dismissed_at", e.dismissed_at);
    util::put_present(o, "dismissed_by", e.dismissed_by);
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const FailureLists& l) {
    jv = json::object{{"failures", json::value_from(l.failures)},
                      {"skips", json::value_from(l.skips)},
                      {"junk", json::value_from(l.junk)},
                      {"dismissed", json::value_from(l.dismissed)}};
}

}  // namespace merid::server::pipeline
