/*
 * Reads the queue's rows and counters from the database and turns staged documents into queued
 * processing runs. The reads splice the caller's case scope into their SQL and then bind its
 * values, so the text and the bind positions have to change together. A queue row joins a document
 * with its newest processing run, while older runs still contribute the last error and the attempt
 * total. The one write clears the staging mark and queues the runs in a single transaction.
 */
#include "pipeline/queue_store.hpp"

#include "pipeline/jobs_store.hpp"
#include "store/row.hpp"

namespace merid::server::pipeline {

namespace {

// Tests a document for a queued or running processing run. It names the outer row as `d`, so it
// fits only queries that alias `documents` that way; the queue query uses it both as a column and
// as a filter.
constexpr const char* kOpen =
    "EXISTS (SELECT 1 FROM jobs w WHERE w.document_id = d.id AND w.kind = 'document.process' "
    "AND w.state IN ('queued', 'running'))";

}  // namespace

// One statement gathers everything a row needs. The join on `max(m.id)` picks the latest run, and
// being a LEFT JOIN it keeps documents that never had one, with null job columns. `last_error`
// comes from the newest failed run instead, so a document whose run 7 failed and whose run 9 is
// queued shows job 9 together with the error of run 7.
std::vector<QueueSource> queue_sources(store::Connection& c, const auth::CaseScope& scope) {
    const std::string open = kOpen;
    auto st = c.prepare(
        "SELECT d.id, d.case_id, d.filename, d.created_at, d.is_junk, d.text_extracted, "
        "d.has_chunks, d.has_intelligence, d.needs_review, d.operational_state, d.skip_reason, "
        "d.extraction_summary, d.retry_count, d.superseded_by, d.staged_at IS NOT NULL AS staged, "
        "coalesce(d.confirmed_document_type, d.document_type, d.ai_doc_class) AS document_type, "
        "(SELECT count(*) FROM chunks k WHERE k.document_id = d.id) AS chunk_count, " +
        open +
        " AS work_open, "
        "(SELECT f.error FROM jobs f WHERE f.document_id = d.id AND f.kind = 'document.process' "
        "AND f.state = 'failed' ORDER BY f.id DESC LIMIT 1) AS last_error, "
        "j.id AS job_id, j.state AS job_state, j.priority AS job_priority, j.progress, "
        "j.error AS job_error, j.created_at AS job_created_at, j.started_at, j.finished_at, "
        "(j.not_before IS NULL OR j.not_before <= ?) AS job_due, "
        "(SELECT coalesce(sum(a.attempts), 0) FROM jobs a WHERE a.document_id = d.id AND "
        "a.kind = 'document.process') AS attempts, " +
        priority_sql("d.case_id", JobPriority::Batch) +
        " AS case_priority, "
        "s.status AS supersession_status, s.old_document_id, s.reason AS supersession_reason "
        "FROM documents d JOIN cases c ON c.id = d.case_id "
        "LEFT JOIN jobs j ON j.id = (SELECT max(m.id) FROM jobs m WHERE m.document_id = d.id "
        "AND m.kind = 'document.process') "
        "LEFT JOIN document_supersessions s ON s.new_document_id = d.id WHERE " +
        scope.condition + " AND d.is_dismissed = 0 AND (d.staged_at IS NOT NULL OR " + open +
        " OR d.is_junk = 1 OR (d.operational_state = 'attention_required' AND "
        "d.skip_reason IS NULL))");
    // Placeholders count from left to right: the time in `job_due` stands in the select list and
    // is number 1, so the scope's values start at 2. A new `?` ahead of the scope condition would
    // shift them.
    st.bind(1, store::now_iso());
    scope.bind(st, 2);
    std::vector<QueueSource> out;
    const store::Row r(st);
    while (st.step()) {
        QueueSource q;
        auto& o = q.outcome;
        o.id = r.integer("id");
        o.case_id = r.integer("case_id");
        o.filename = r.text("filename");
        o.junk = r.flag("is_junk");
        o.work_open = r.flag("work_open");
        o.staged = r.flag("staged");
        o.text_extracted = r.flag("text_extracted");
        o.operational_state = r.text("operational_state");
        o.skip_reason = r.opt_text("skip_reason");
        o.summary = r.opt_text("extraction_summary");
        o.last_error = r.opt_text("last_error");
        o.retry_count = r.integer("retry_count");
        auto& t = q.trace;
        // The trace repeats fields of the outcome, copied from it so that both halves of a source
        // agree.
        t.document_id = o.id;
        t.case_id = o.case_id;
        t.filename = o.filename;
        t.created_at = r.text("created_at");
        t.staged = o.staged;
        t.text_extracted = o.text_extracted;
        t.operational_state = o.operational_state;
        t.extraction_summary = o.summary;
        read_trace_columns(r, t);
        // Has to follow `read_trace_columns`, which fills the trace's document type from the row.
        q.document_type = t.document_type;
        q.job_id = r.opt_integer("job_id");
        q.job_priority = r.opt_integer("job_priority");
        q.job_progress = r.opt_text("progress");
        // Also true for a document without a run, because the joined `not_before` is then null.
        q.job_due = r.flag("job_due");
        q.case_priority = r.integer("case_priority");
        out.push_back(std::move(q));
    }
    return out;
}

std::int64_t count_needs_review(store::Connection& c, const auth::CaseScope& scope) {
    auto st = c.prepare("SELECT count(*) FROM documents d JOIN cases c ON c.id = d.case_id WHERE " +
                        scope.condition + " AND d.needs_review = 1 AND d.is_dismissed = 0");
    scope.bind(st, 1);
    st.step();
    return st.get_int(0);
}

// Counts documents, not runs: one that completed twice since `since` adds 1. The time is compared
// with the stored `finished_at` as bound text, so it must be written in the same form.
std::int64_t count_completed_since(store::Connection& c, const auth::CaseScope& scope,
                                   const std::string& since) {
    auto st = c.prepare(
        "SELECT count(DISTINCT j.document_id) FROM jobs j JOIN cases c ON c.id = j.case_id "
        "WHERE j.kind = 'document.process' AND j.state = 'complete' AND j.finished_at >= ? "
        "AND " +
        scope.condition);
    // `since` comes first because its `?` precedes the scope condition in the text.
    st.bind(1, since);
    scope.bind(st, 2);
    st.step();
    return st.get_int(0);
}

std::int64_t move_staged_on(store::Connection& c, std::int64_t case_id) {
    store::Transaction tx(c);
    auto take = c.prepare(
        "UPDATE documents SET staged_at = NULL WHERE case_id = ? AND staged_at IS NOT NULL AND "
        "is_dismissed = 0 RETURNING id");
    take.bind(1, case_id);
    // The ids are collected before anything is queued, so the update has run to its end and is
    // reset before other statements write.
    std::vector<std::int64_t> ids;
    while (take.step()) ids.push_back(take.get_int(0));
    take.reset();
    for (const auto id : ids) {
        // A document that already has a run waiting gets no second one but still counts as taken:
        // of 3 staged documents with 1 waiting, 2 runs are queued and 3 is returned.
        if (!processing_waiting(c, id)) {
            queue_processing(c, case_id, id, R"({"reason":"staged"})", JobPriority::Batch);
        }
    }
    tx.commit();
    return static_cast<std::int64_t>(ids.size());
}

}  // namespace merid::server::pipeline
