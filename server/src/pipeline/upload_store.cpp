/*
 * Runs the SQL behind uploads on a connection the caller supplies. The duplicate lookups share one
 * definition of a live document. An updated version goes through two steps: record_supersession
 * links the new document to the old one, and settle_supersession later applies or refuses that
 * link, inside its own transaction. trace_row joins a document with its latest processing job and
 * its supersession record, and leaves part of the copying to read_trace_columns so that other
 * queries can share it.
 */
#include "pipeline/upload_store.hpp"

#include "store/row.hpp"

namespace merid::server::pipeline {

namespace {

// The condition ends in the case id's placeholder, so the case id is bound first and whatever a
// query appends is bound after it.
constexpr const char* kLive =
    "is_dismissed = 0 AND is_junk = 0 AND superseded_by IS NULL AND case_id = ?";

// Expects the id in column 0 and the file name in column 1, as both lookups select them.
std::optional<OnFile> first_match(store::Statement& st) {
    if (!st.step()) return std::nullopt;
    return OnFile{st.get_int(0), st.get_text(1)};
}

}  // namespace

std::optional<OnFile> live_document_with_content(store::Connection& c, std::int64_t case_id,
                                                 const std::string& sha256) {
    auto st = c.prepare(std::string("SELECT id, filename FROM documents WHERE ") + kLive +
                        " AND sha256 = ? ORDER BY id DESC LIMIT 1");
    st.bind_all(case_id, sha256);
    return first_match(st);
}

std::optional<OnFile> live_document_named(store::Connection& c, std::int64_t case_id,
                                          const std::string& filename) {
    auto st = c.prepare(std::string("SELECT id, filename FROM documents WHERE ") + kLive +
                        " AND filename = ? ORDER BY id DESC LIMIT 1");
    st.bind_all(case_id, filename);
    return first_match(st);
}

// The row's existence is the answer, so an unknown id gives false. A review flag stops counting
// once a person has confirmed the type, but 'attention_required' counts either way.
bool requires_attention(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare(
        "SELECT 1 FROM documents WHERE id = ? AND (operational_state = 'attention_required' OR "
        "(needs_review = 1 AND confirmed_document_type IS NULL))");
    st.bind(1, document_id);
    return st.step();
}

void mark_staged(store::Connection& c, std::int64_t document_id) {
    c.prepare("UPDATE documents SET staged_at = ? WHERE id = ?")
        .bind_all(store::now_iso(), document_id)
        .run();
}

// The insert names no status, so the column's default applies. settle_supersession looks only for
// 'pending' rows.
void record_supersession(store::Connection& c, std::int64_t new_id, std::int64_t old_id) {
    c.prepare(
         "INSERT INTO document_supersessions (new_document_id, old_document_id, created_at) "
         "VALUES (?, ?, ?)")
        .bind_all(new_id, old_id, store::now_iso())
        .run();
}

// Counts the running jobs, the queued ones with a lower priority number, and those of equal
// priority with an id up to and including this job's own. With one job running and two queued
// ahead, the result is 1 + 2 + 1 = 4. Counting itself keeps the lowest result at 1.
std::optional<std::int64_t> queue_position(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare(
        "SELECT (SELECT count(*) FROM jobs w WHERE w.kind = 'document.process' AND "
        "(w.state = 'running' OR (w.state = 'queued' AND (w.priority < j.priority OR "
        "(w.priority = j.priority AND w.id <= j.id))))) AS position FROM jobs j "
        "WHERE j.document_id = ? AND j.kind = 'document.process' AND j.state = 'queued' "
        "ORDER BY j.id DESC LIMIT 1");
    st.bind(1, document_id);
    // Only a queued job has a position; once it is running or has ended, there is no row here.
    if (!st.step()) return std::nullopt;
    return st.get_int(0);
}

void settle_supersession(store::Connection& c, std::int64_t document_id,
                         const std::optional<std::string>& failure) {
    // The old document's link and the record's status change together: if a statement throws
    // midway, neither is committed.
    store::Transaction tx(c);
    auto st = c.prepare(
        "SELECT s.old_document_id, d.text_extracted = 1 AND d.has_chunks = 1 AS queryable "
        "FROM document_supersessions s JOIN documents d ON d.id = s.new_document_id "
        "WHERE s.new_document_id = ? AND s.status = 'pending'");
    st.bind(1, document_id);
    // Covers a document that replaces nothing and one already settled, so a repeated call changes
    // nothing.
    if (!st.step()) return;
    const store::Row row(st);
    const auto old_id = row.integer("old_document_id");
    const bool queryable = row.flag("queryable");
    const auto now = store::now_iso();
    if (queryable && !failure) {
        // The IS NULL test keeps an earlier replacement: an old document already superseded by
        // another version keeps that link.
        c.prepare("UPDATE documents SET superseded_by = ? WHERE id = ? AND superseded_by IS NULL")
            .bind_all(document_id, old_id)
            .run();
        c.prepare(
             "UPDATE document_supersessions SET status = 'applied', decided_at = ? "
             "WHERE new_document_id = ?")
            .bind_all(now, document_id)
            .run();
    } else {
        // A given failure wins over the extraction message, and it refuses the version even when
        // its text is indexed. An empty string still counts as a failure, because only the
        // optional's presence is tested.
        const std::string reason =
            failure ? *failure : std::string("No text could be extracted from the new version.");
        c.prepare(
             "UPDATE document_supersessions SET status = 'refused', reason = ?, decided_at = ? "
             "WHERE new_document_id = ?")
            .bind_all(reason, now, document_id)
            .run();
    }
    tx.commit();
}

// Columns are found by name, so a query that uses this must keep the aliases, such as
// `old_document_id` for the replaced document.
void read_trace_columns(const store::Row& r, TraceRow& t) {
    t.has_chunks = r.flag("has_chunks");
    t.has_intelligence = r.flag("has_intelligence");
    t.needs_review = r.flag("needs_review");
    t.document_type = r.opt_text("document_type");
    t.superseded_by = r.opt_integer("superseded_by");
    t.chunk_count = r.integer("chunk_count");
    t.job_state = r.opt_text("job_state");
    t.job_error = r.opt_text("job_error");
    t.job_created_at = r.opt_text("job_created_at");
    t.started_at = r.opt_text("started_at");
    t.finished_at = r.opt_text("finished_at");
    t.attempts = r.integer("attempts");
    t.supersession_status = r.opt_text("supersession_status");
    t.replaces_document_id = r.opt_integer("old_document_id");
    t.supersession_reason = r.opt_text("supersession_reason");
}

std::optional<TraceRow> trace_row(store::Connection& c, std::int64_t document_id) {
    // The left joins keep a document that has no job or no supersession, with those columns null.
    // The job shown is the one with the highest id, while attempts are summed over all processing
    // jobs: runs of 1 and 3 attempts give 4. The type falls back from the confirmed one to
    // `document_type`, then to `ai_doc_class`.
    auto st = c.prepare(
        "SELECT d.id, d.case_id, d.filename, d.created_at, d.staged_at IS NOT NULL AS staged, "
        "d.text_extracted, d.has_chunks, d.has_intelligence, d.needs_review, "
        "d.operational_state, d.extraction_summary, "
        "coalesce(d.confirmed_document_type, d.document_type, d.ai_doc_class) AS document_type, "
        "d.superseded_by, "
        "(SELECT count(*) FROM chunks k WHERE k.document_id = d.id) AS chunk_count, "
        "j.state AS job_state, j.error AS job_error, j.created_at AS job_created_at, "
        "j.started_at, j.finished_at, j.progress AS job_progress, "
        "(SELECT coalesce(sum(a.attempts), 0) FROM jobs a WHERE a.document_id = d.id AND "
        "a.kind = 'document.process') AS attempts, "
        "s.status AS supersession_status, s.old_document_id, s.reason AS supersession_reason "
        "FROM documents d "
        "LEFT JOIN jobs j ON j.id = (SELECT max(m.id) FROM jobs m WHERE m.document_id = d.id "
        "AND m.kind = 'document.process') "
        "LEFT JOIN document_supersessions s ON s.new_document_id = d.id WHERE d.id = ?");
    st.bind(1, document_id);
    if (!st.step()) return std::nullopt;
    const store::Row r(st);
    TraceRow t;
    t.document_id = r.integer("id");
    t.case_id = r.integer("case_id");
    t.filename = r.text("filename");
    t.created_at = r.text("created_at");
    t.staged = r.flag("staged");
    t.text_extracted = r.flag("text_extracted");
    t.operational_state = r.text("operational_state");
    t.extraction_summary = r.opt_text("extraction_summary");
    read_trace_columns(r, t);
    t.job_progress = r.opt_text("job_progress");
    return t;
}

}  // namespace merid::server::pipeline
