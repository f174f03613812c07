/*
 * Reads and writes the document and job rows that recovery works on, one SQL statement or a short
 * run of them per function. The functions returning document outcomes share one column list and
 * one row reader, so a new field has to be added to both. Retries and dismissals change the
 * document row first and its jobs after. Nothing here opens a transaction, so a caller that needs
 * several writes to stand or fall together must hold one around the call. Open work means a job in
 * state `queued` or `running` throughout.
 */
#include "pipeline/recovery_store.hpp"

#include "pipeline/jobs_store.hpp"
#include "store/row.hpp"

namespace merid::server::pipeline {

namespace {

// A staged document waits, filed unprocessed, for a batch run of its case.
constexpr const char* kStaged = "d.staged_at IS NOT NULL";

// Needs the alias `d` for `documents` in the query it is put into. `last_error` is the error of
// the failed run with the highest id and stays filled even when a later run succeeded, so it does
// not by itself mean that the document is failing now.
const std::string kOutcomeColumns = std::string(
                                        "d.id, d.case_id, d.filename, d.is_dismissed, d.is_junk, "
                                        "d.text_extracted, d.operational_state, d.skip_reason, "
                                        "d.extraction_summary, d.retry_count, d.dismissed_at, "
                                        "d.dismissed_by, ") +
                                    kStaged +
                                    " AS staged, "
                                    "EXISTS (SELECT 1 FROM jobs w WHERE w.document_id = d.id "
                                    "AND w.kind = 'document.process' AND w.state IN ('queued', "
                                    "'running')) AS work_open, "
                                    "(SELECT f.error FROM jobs f WHERE f.document_id = d.id AND "
                                    "f.kind = 'document.process' AND f.state = 'failed' "
                                    "ORDER BY f.id DESC LIMIT 1) AS last_error";

// Reads by column name, so the computed columns `staged`, `work_open` and `last_error` must keep
// the aliases given in `kOutcomeColumns`.
DocumentOutcome read_outcome(const store::Row& row) {
    DocumentOutcome d;
    d.id = row.integer("id");
    d.case_id = row.integer("case_id");
    d.filename = row.text("filename");
    d.dismissed = row.flag("is_dismissed");
    d.junk = row.flag("is_junk");
    d.work_open = row.flag("work_open");
    d.staged = row.flag("staged");
    d.text_extracted = row.flag("text_extracted");
    d.operational_state = row.text("operational_state");
    d.skip_reason = row.opt_text("skip_reason");
    d.summary = row.opt_text("extraction_summary");
    d.last_error = row.opt_text("last_error");
    d.retry_count = row.integer("retry_count");
    d.dismissed_at = row.opt_text("dismissed_at");
    d.dismissed_by = row.opt_integer("dismissed_by");
    return d;
}

std::vector<DocumentOutcome> read_all(store::Statement& st) {
    std::vector<DocumentOutcome> out;
    // One row view serves the whole loop: it is made before the first step and reads whatever row
    // the statement stands on.
    const store::Row row(st);
    while (st.step()) out.push_back(read_outcome(row));
    return out;
}

// Ignores whether a row came, so it fits only statements that must yield one: a plain `count`,
// which gives 0 when nothing matches, or an update with RETURNING on an existing row.
std::int64_t count_of(store::Statement& st) {
    st.step();
    return st.get_int(0);
}

}  // namespace

std::vector<DocumentOutcome> case_outcomes(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT " + kOutcomeColumns +
                        " FROM documents d WHERE d.case_id = ? ORDER BY d.id");
    st.bind(1, case_id);
    return read_all(st);
}

std::optional<DocumentOutcome> document_outcome(store::Connection& c, std::int64_t id) {
    auto st = c.prepare("SELECT " + kOutcomeColumns + " FROM documents d WHERE d.id = ?");
    st.bind(1, id);
    auto all = read_all(st);
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

std::vector<DocumentOutcome> unfinished_outcomes(store::Connection& c,
                                                 const auth::CaseScope& scope) {
    // The scope's condition is written against the alias `c` of the joined cases, and its
    // parameters are the only ones here, so binding starts at 1.
    auto st =
        c.prepare("SELECT " + kOutcomeColumns +
                  " FROM documents d JOIN cases c ON c.id = d.case_id WHERE " + scope.condition +
                  " AND d.is_dismissed = 0 AND (d.text_extracted = 0 OR d.is_junk = 1 OR "
                  "d.skip_reason IS NOT NULL OR d.operational_state = "
                  "'attention_required') ORDER BY d.case_id, d.id");
    scope.bind(st, 1);
    return read_all(st);
}

std::string case_caption(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT case_caption FROM cases WHERE id = ?");
    st.bind(1, case_id);
    return st.step() ? st.get_text(0) : std::string();
}

// Each branch yields one row, NULL when it finds nothing, and the outer `max` skips NULLs. The
// result is therefore empty only when all three are. A job counts by its finish, else its start,
// else its creation, so a run still going already moves the time forward.
std::optional<std::string> last_activity(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT max(t) FROM ("
        "SELECT max(created_at) AS t FROM documents WHERE case_id = ?1 "
        "UNION ALL SELECT max(dismissed_at) FROM documents WHERE case_id = ?1 "
        "UNION ALL SELECT max(coalesce(finished_at, started_at, created_at)) FROM jobs "
        "WHERE case_id = ?1 AND document_id IS NOT NULL)");
    st.bind(1, case_id);
    st.step();
    return st.get_opt_text(0);
}

QueuedRetry queue_retry(store::Connection& c, const DocumentOutcome& d,
                        std::optional<std::int64_t> parent_id, const std::string& payload) {
    // The count is raised in SQL and read back, not computed from `d`, which may be out of date:
    // with 2 stored, the result is 3 even if `d` still says 1.
    auto bump = c.prepare(
        "UPDATE documents SET retry_count = retry_count + 1, is_junk = 0, staged_at = NULL, "
        "operational_state = 'active' WHERE id = ? RETURNING retry_count");
    bump.bind(1, d.id);
    QueuedRetry q;
    q.retry_count = count_of(bump);
    // The update has been stepped to its returned row but not to its end; the reset finishes it
    // before the next write starts.
    bump.reset();
    // A person's retry goes next, as an upload does; a bulk recovery's waits behind all else.
    const auto priority = parent_id ? JobPriority::Recovery : JobPriority::Upload;
    // `?1` is used twice, as the job's case and inside the priority expression, so the case id
    // must stay the first value bound.
    c.prepare(
         "INSERT INTO jobs (kind, case_id, document_id, parent_id, payload, created_at, "
         "priority) VALUES ('document.process', ?1, ?2, ?3, ?4, ?5, " +
         priority_sql("?1", priority) + ")")
        .bind_all(d.case_id, d.id, parent_id, payload, store::now_iso())
        .run();
    q.job_id = c.last_insert_id();
    return q;
}

// Leaves the document row untouched and sets no parent, so `open_bulk_runs` and `open_children` do
// not count this run.
void queue_reprocessing(store::Connection& c, const DocumentOutcome& d,
                        const std::string& payload) {
    c.prepare(
         "INSERT INTO jobs (kind, case_id, document_id, payload, created_at, priority) "
         "VALUES ('document.process', ?, ?, ?, ?, ?)")
        .bind_all(d.case_id, d.id, payload, store::now_iso(),
                  static_cast<int>(JobPriority::Recovery))
        .run();
}

// The update matches only a document not yet dismissed, and whether it returns a row tells a first
// call from a repeat. An unknown id also returns no row and would be reported as `already`, which
// is why the row must exist.
Dismissal dismiss_document(store::Connection& c, std::int64_t id, std::int64_t by_user) {
    const auto now = store::now_iso();
    Dismissal out;
    auto mark = c.prepare(
        "UPDATE documents SET is_dismissed = 1, dismissed_at = ?, dismissed_by = ?, "
        "operational_state = 'accepted_terminal' WHERE id = ? AND is_dismissed = 0 "
        "RETURNING id");
    mark.bind_all(now, by_user, id);
    out.already = !mark.step();
    mark.reset();
    if (!out.already) {
        // A running job loses its lease along with its state, so its row no longer names a worker
        // as owner. RETURNING gives one row per cancelled job, and the loop counts them.
        auto cancel = c.prepare(
            "UPDATE jobs SET state = 'cancelled', lease_owner = NULL, lease_expires = NULL, "
            "finished_at = ?, error = 'The document was dismissed.' WHERE document_id = ? AND "
            "state IN ('queued', 'running') RETURNING id");
        cancel.bind_all(now, id);
        while (cancel.step()) ++out.cancelled_jobs;
        cancel.reset();
    }
    // Read back instead of using this call's values, so that a repeat reports who dismissed the
    // document first and when.
    auto read = c.prepare("SELECT dismissed_at, dismissed_by FROM documents WHERE id = ?");
    read.bind(1, id);
    read.step();
    out.dismissed_at = read.get_opt_text(0).value_or(now);
    out.dismissed_by = read.get_opt_int(1);
    return out;
}

// Sets neither a document nor a parent. An empty `case_id` is for work that spans cases, such as
// the review cleanup.
std::int64_t queue_job(store::Connection& c, const std::string& kind,
                       std::optional<std::int64_t> case_id, const std::string& payload) {
    c.prepare(
         "INSERT INTO jobs (kind, case_id, payload, created_at, priority) VALUES (?, ?, ?, ?, ?)")
        .bind_all(kind, case_id, payload, store::now_iso(), static_cast<int>(JobPriority::Recovery))
        .run();
    return c.last_insert_id();
}

std::vector<OpenJob> open_jobs(store::Connection& c, const std::string& kind) {
    auto st = c.prepare(
        "SELECT id, case_id, payload FROM jobs WHERE kind = ? AND state IN ('queued', "
        "'running') ORDER BY id");
    st.bind(1, kind);
    std::vector<OpenJob> out;
    while (st.step()) out.push_back({st.get_int(0), st.get_opt_int(1), st.get_text(2)});
    return out;
}

// Counts documents, not jobs: one document with two open bulk runs counts once. The parent is what
// tells a bulk run from a person's own retry, and runs of different bulk jobs are counted
// together.
std::int64_t open_bulk_runs(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT count(DISTINCT document_id) FROM jobs WHERE case_id = ? AND "
        "kind = 'document.process' AND parent_id IS NOT NULL AND state IN ('queued', "
        "'running')");
    st.bind(1, case_id);
    return count_of(st);
}

std::int64_t open_children(store::Connection& c, std::int64_t parent_id) {
    auto st = c.prepare(
        "SELECT count(*) FROM jobs WHERE parent_id = ? AND state IN ('queued', 'running')");
    st.bind(1, parent_id);
    return count_of(st);
}

// A staged document matches as well, since staging is not part of the condition; its `staged`
// field lets the caller tell it apart.
std::vector<DocumentOutcome> unworked_documents(store::Connection& c) {
    auto st = c.prepare("SELECT " + kOutcomeColumns +
                        " FROM documents d WHERE d.is_dismissed = 0 AND d.is_junk = 0 AND "
                        "d.text_extracted = 0 AND d.skip_reason IS NULL AND NOT EXISTS "
                        "(SELECT 1 FROM jobs w WHERE w.document_id = d.id AND "
                        "w.kind = 'document.process' AND w.state IN ('queued', 'running')) "
                        "ORDER BY d.id");
    return read_all(st);
}

}  // namespace merid::server::pipeline
