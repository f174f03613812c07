/*
 * Reads and writes the database rows behind an export. An export is a pair of rows, one in jobs
 * for its progress and one in exhibit_exports for its file, links and expiry, joined by the job
 * id. queue_export creates the pair, record_export_file fills in the file and link data, find_link
 * and find_export read them back, and mark_expired closes the export. The Row objects are made
 * before the first step and read whichever row the statement is on, so their values may be used
 * only after step has returned true.
 */
#include "exhibits/store.hpp"

#include "store/row.hpp"

namespace merid::server::exhibits {

std::optional<ExhibitSource> exhibit_source(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare(
        "SELECT id, case_id, filename, original_filename, content_type, sha256, "
        "rendition_sha256, document_date, is_dismissed, superseded_by FROM documents WHERE id = ?");
    st.bind(1, document_id);
    const store::Row row(st);
    if (!st.step()) return std::nullopt;
    ExhibitSource s;
    s.id = row.integer("id");
    s.case_id = row.integer("case_id");
    s.filename = row.opt_text("filename").value_or("");
    s.original_filename = row.opt_text("original_filename").value_or("");
    s.content_type = row.opt_text("content_type").value_or("");
    s.sha256 = row.text("sha256");
    s.rendition_sha256 = row.opt_text("rendition_sha256");
    s.document_date = row.opt_text("document_date");
    // A document counts as live only when both hold: it is not dismissed and no other document has
    // superseded it.
    s.live = !row.flag("is_dismissed") && row.is_null("superseded_by");
    return s;
}

std::optional<std::string> extracted_text(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare("SELECT text FROM document_texts WHERE document_id = ?");
    st.bind(1, document_id);
    const store::Row row(st);
    if (!st.step()) return std::nullopt;
    // Nothing is returned both when there is no row and when the row's text is NULL; callers
    // cannot tell the two apart.
    return row.opt_text("text");
}

std::string caption_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT case_caption FROM cases WHERE id = ?");
    st.bind(1, case_id);
    const store::Row row(st);
    return st.step() ? row.opt_text("case_caption").value_or("") : std::string();
}

std::int64_t queue_export(store::Connection& c, std::int64_t case_id, const std::string& format,
                          std::optional<std::int64_t> requested_by, const std::string& payload) {
    // One transaction covers both inserts, so a job is not committed without the export row that
    // find_export needs.
    store::Transaction tx(c);
    const auto now = store::now_iso();
    auto job = c.prepare(
        "INSERT INTO jobs (kind, case_id, payload, priority, max_attempts, created_at) "
        "VALUES (?, ?, ?, 2, 3, ?)");
    job.bind_all(std::string(kExportKind), case_id, payload, now);
    job.step();
    // Must be read before the second insert, which would replace the connection's last insert id.
    const auto job_id = c.last_insert_id();
    auto row = c.prepare(
        "INSERT INTO exhibit_exports (job_id, case_id, format, requested_by, created_at) "
        "VALUES (?, ?, ?, ?, ?)");
    row.bind_all(job_id, case_id, format, requested_by, now);
    row.step();
    tx.commit();
    return job_id;
}

// The expiry job has the same kind as an export job and is told apart by its payload:
// {"expire_export":42} against an object with document_ids. It gets no exhibit_exports row, so
// find_export returns nothing for its own id. The payload can be joined by hand because the only
// value in it is an integer.
void queue_expiry(store::Connection& c, std::int64_t export_job_id, std::int64_t case_id,
                  const std::string& due) {
    auto st = c.prepare(
        "INSERT INTO jobs (kind, case_id, payload, priority, max_attempts, not_before, created_at) "
        "VALUES (?, ?, ?, 4, 5, ?, ?)");
    st.bind_all(std::string(kExportKind), case_id,
                "{\"expire_export\":" + std::to_string(export_job_id) + "}", due, store::now_iso());
    st.step();
}

std::optional<ExportRow> find_export(store::Connection& c, std::int64_t job_id) {
    // The inner join means that a job of any other sort, having no export row, is not found.
    auto st = c.prepare(
        "SELECT e.job_id, e.case_id, e.format, e.requested_by, e.file_name, e.link_nonce, "
        "e.expires_at, e.expired_at, j.state, j.progress, j.error, j.result "
        "FROM exhibit_exports e JOIN jobs j ON j.id = e.job_id WHERE e.job_id = ?");
    st.bind(1, job_id);
    const store::Row row(st);
    if (!st.step()) return std::nullopt;
    ExportRow e;
    e.job_id = row.integer("job_id");
    e.case_id = row.integer("case_id");
    e.format = row.text("format");
    e.requested_by = row.opt_integer("requested_by");
    e.file_name = row.opt_text("file_name");
    e.link_nonce = row.opt_text("link_nonce");
    e.expires_at = row.opt_text("expires_at");
    e.expired = !row.is_null("expired_at");
    e.job_state = row.text("state");
    e.progress = row.opt_text("progress");
    e.error = row.opt_text("error");
    e.result = row.opt_text("result");
    return e;
}

void record_export_file(store::Connection& c, std::int64_t job_id, const std::string& file_name,
                        std::int64_t size, const std::string& nonce,
                        const std::string& download_hash, const std::string& share_hash,
                        const std::string& expires_at) {
    // Clearing expired_at makes an export live again when its file is recorded anew. The new
    // hashes replace the old ones, so links with earlier, different tokens stop matching.
    auto st = c.prepare(
        "UPDATE exhibit_exports SET file_name = ?, file_size = ?, link_nonce = ?, "
        "download_token_hash = ?, share_token_hash = ?, expires_at = ?, expired_at = NULL "
        "WHERE job_id = ?");
    st.bind_all(file_name, size, nonce, download_hash, share_hash, expires_at, job_id);
    st.step();
}

std::optional<LinkHit> find_link(store::Connection& c, const std::string& token_hash) {
    // The hash is bound three times: once to work out whether the share link matched, twice to
    // search. Exports without a file have NULL hashes, which equal nothing. Expiry is not tested
    // here, so that open_link can tell an expired link from an unknown one.
    auto st = c.prepare(
        "SELECT job_id, share_token_hash = ? AS share FROM exhibit_exports "
        "WHERE download_token_hash = ? OR share_token_hash = ?");
    st.bind_all(token_hash, token_hash, token_hash);
    const store::Row row(st);
    if (!st.step()) return std::nullopt;
    return LinkHit{row.integer("job_id"), row.flag("share")};
}

std::vector<std::int64_t> due_expiries(store::Connection& c, const std::string& now) {
    // Times are compared as text, which follows time order only while the strings share one ISO
    // form. An expiry exactly equal to now is already due.
    auto st = c.prepare(
        "SELECT job_id FROM exhibit_exports WHERE expired_at IS NULL AND expires_at IS NOT NULL "
        "AND expires_at <= ? ORDER BY job_id");
    st.bind(1, now);
    const store::Row row(st);
    std::vector<std::int64_t> out;
    while (st.step()) out.push_back(row.integer("job_id"));
    return out;
}

bool mark_expired(store::Connection& c, std::int64_t job_id, const std::string& now) {
    // The NULL test lets only the first call change the row, so a second call returns false and
    // keeps the first expiry time. The file name is cleared here, so a caller that still needs it
    // must read it beforehand. Hashes and nonce stay.
    auto st = c.prepare(
        "UPDATE exhibit_exports SET expired_at = ?, file_name = NULL "
        "WHERE job_id = ? AND expired_at IS NULL");
    st.bind_all(now, job_id);
    st.step();
    return c.changes() > 0;
}

}  // namespace merid::server::exhibits
