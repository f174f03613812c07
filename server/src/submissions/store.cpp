/*
 * Reads and writes submissions, their file entries and the cases they are approved onto. A
 * submission moves from draft to submitted to approved or rejected, and each move is one UPDATE
 * that names the expected status in its WHERE clause, so of two competing callers only one gets a
 * row back. An entry counts as uploaded once its sha256 is set; the reads, the submit step and the
 * purges all rest on that column. The purges drop references and return hashes, and
 * bytes_referenced then tells whether anything else still uses those bytes.
 */
#include "submissions/store.hpp"

#include <algorithm>
#include <boost/json.hpp>
#include <map>

#include "pipeline/jobs_store.hpp"
#include "pipeline/upload_store.hpp"
#include "store/row.hpp"

namespace merid::server::submissions {

namespace json = boost::json;

namespace {

// Follows "SELECT " and ends after the joins, so callers can append WHERE or ORDER BY. The aliases
// must match the names read_submission asks for. Users are left-joined so that a submission
// without a matching submitter is still found.
const std::string kSubmissionColumns =
    "s.id, s.org_id, f.name AS org_name, s.submitted_by, u.email AS submitted_by_email, "
    "s.case_caption, s.status, s.file_count, s.total_bytes, s.cost_estimate, s.reject_reason, "
    "s.case_id, s.created_at, s.submitted_at FROM submissions s JOIN firms f ON f.id = s.org_id "
    "LEFT JOIN users u ON u.id = s.submitted_by";

// Leaves the manifest empty; load_files fills it. The file count and total bytes are the figures
// stored when the draft was created, not sums over what was uploaded.
Submission read_submission(const store::Row& r) {
    Submission s;
    s.id = r.integer("id");
    s.org_id = r.integer("org_id");
    s.org_name = r.text("org_name");
    s.submitted_by = r.opt_integer("submitted_by");
    s.submitted_by_email = r.opt_text("submitted_by_email");
    s.case_caption = r.opt_text("case_caption");
    s.status = r.text("status");
    s.file_count = r.integer("file_count");
    s.total_bytes = r.integer("total_bytes");
    s.cost_estimate = r.text("cost_estimate");
    s.reject_reason = r.opt_text("reject_reason");
    s.case_id = r.opt_integer("case_id");
    s.created_at = r.text("created_at");
    s.submitted_at = r.opt_text("submitted_at");
    return s;
}

// Never fails on bad content: text that is not a JSON array gives no flags, and elements that are
// not strings are passed over, so ["a", 3] gives just "a".
std::vector<std::string> parse_flags(const std::string& text) {
    std::vector<std::string> out;
    boost::system::error_code ec;
    const auto v = json::parse(text, ec);
    if (ec || !v.is_array()) return out;
    for (const auto& f : v.as_array()) {
        if (f.is_string()) out.emplace_back(f.as_string());
    }
    return out;
}

// Fills the manifests of subs[first, last).
void load_files(store::Connection& c, std::vector<Submission>& subs, std::size_t first,
                std::size_t last) {
    if (first >= last) return;
    // Points into `subs`, so the vector must not grow or be reordered until the rows are read.
    std::map<std::int64_t, Submission*> by_id;
    std::string marks;
    for (auto k = first; k < last; ++k) {
        by_id[subs[k].id] = &subs[k];
        // One placeholder per submission: three of them give "?, ?, ?". The ids are bound below in
        // the same order.
        marks += marks.empty() ? "?" : ", ?";
    }
    auto st = c.prepare(
        "SELECT id, submission_id, name, size, content_type, flags, sha256 FROM submission_files "
        "WHERE submission_id IN (" +
        marks + ") ORDER BY submission_id, position");
    int i = 1;
    for (auto k = first; k < last; ++k) st.bind(i++, subs[k].id);
    const store::Row r(st);
    while (st.step()) {
        SubmissionFile f;
        f.id = r.integer("id");
        f.name = r.text("name");
        f.size = r.integer("size");
        f.content_type = r.opt_text("content_type");
        f.flags = parse_flags(r.text("flags"));
        f.sha256 = r.opt_text("sha256");
        // The query returns only ids bound above, so the lookup finds its submission. Rows arrive
        // by position, so appending keeps the manifest's order.
        by_id.at(r.integer("submission_id"))->manifest.push_back(std::move(f));
    }
}

std::vector<std::string> column_texts(store::Statement& st) {
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0));
    return out;
}

}  // namespace

// Writes the submission and its entries in one transaction, so a draft never appears with part of
// its manifest. Neither the status nor any sha256 is given: the entries start as not uploaded, and
// the status comes from the table's default.
std::int64_t insert_submission(store::Connection& c, std::int64_t org_id, std::int64_t user_id,
                               const std::optional<std::string>& caption,
                               const std::vector<ManifestEntry>& entries,
                               const std::string& cost_estimate_json) {
    std::int64_t total = 0;
    for (const auto& e : entries) total += e.size;
    const auto now = store::now_iso();
    store::Transaction tx(c);
    c.prepare(
         "INSERT INTO submissions (org_id, submitted_by, case_caption, file_count, total_bytes, "
         "cost_estimate, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(org_id, user_id, caption, static_cast<std::int64_t>(entries.size()), total,
                  cost_estimate_json, now, now)
        .run();
    // Must be read before the entries are inserted, as those inserts change the last id.
    const auto id = c.last_insert_id();
    auto add = c.prepare(
        "INSERT INTO submission_files (submission_id, position, name, size, content_type, flags) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    std::int64_t position = 0;
    for (const auto& e : entries) {
        json::array flags;
        for (const auto& f : e.flags) flags.emplace_back(f);
        add.bind_all(id, position++, e.name, e.size, e.content_type, json::serialize(flags));
        add.run();
        // A statement that has run must be reset before it can be bound and run for the next
        // entry.
        add.reset();
    }
    tx.commit();
    return id;
}

std::optional<Submission> find_submission(store::Connection& c, std::int64_t id) {
    auto st = c.prepare("SELECT " + kSubmissionColumns + " WHERE s.id = ?");
    st.bind(1, id);
    const store::Row r(st);
    if (!st.step()) return std::nullopt;
    // A vector of one, so that load_files serves both this and the list.
    std::vector<Submission> one{read_submission(r)};
    st.reset();
    load_files(c, one, 0, 1);
    return std::move(one.front());
}

std::vector<Submission> list_submissions(store::Connection& c, std::optional<std::int64_t> org_id) {
    // The id settles the order of submissions created at the same time, so the list is stable
    // between calls.
    auto st = c.prepare("SELECT " + kSubmissionColumns + (org_id ? " WHERE s.org_id = ?" : "") +
                        " ORDER BY s.created_at DESC, "
                        "s.id DESC");
    if (org_id) st.bind(1, *org_id);
    const store::Row r(st);
    std::vector<Submission> out;
    while (st.step()) out.push_back(read_submission(r));
    st.reset();
    // The manifests are read in slices, so that a bound-parameter limit is never reached.
    constexpr std::size_t kSlice = 200;
    // With 450 submissions the slices are [0, 200), [200, 400) and [400, 450). `out` is complete
    // by now, as load_files keeps pointers into it.
    for (std::size_t first = 0; first < out.size(); first += kSlice) {
        load_files(c, out, first, std::min(out.size(), first + kSlice));
    }
    return out;
}

EntrySlot entry_for_upload(store::Connection& c, std::int64_t submission_id,
                           const std::string& name) {
    // `uploaded` is 0 or 1, so open entries sort first. If a manifest names a.pdf twice, the first
    // upload fills the earlier entry, the second the later one, and a third finds only uploaded
    // rows.
    auto st = c.prepare(
        "SELECT id, sha256 IS NOT NULL AS uploaded FROM submission_files WHERE submission_id = ? "
        "AND name = ? ORDER BY uploaded, position");
    st.bind_all(submission_id, name);
    const store::Row r(st);
    if (!st.step()) return {};
    // An uploaded entry in the first row means that no open one of this name is left.
    if (r.flag("uploaded")) return {EntryMatch::AlreadyUploaded, r.integer("id")};
    return {EntryMatch::Open, r.integer("id")};
}

bool record_entry_bytes(store::Connection& c, std::int64_t file_id, const std::string& sha256,
                        std::int64_t size) {
    const auto now = store::now_iso();
    // Test and write are one statement, so of two uploads for the same entry only one claims it.
    // The received size goes to its own column, and the size declared in the manifest stays as it
    // was.
    auto st = c.prepare(
        "UPDATE submission_files SET sha256 = ?, stored_size = ?, uploaded_at = ? WHERE id = ? "
        "AND sha256 IS NULL AND submission_id IN (SELECT id FROM submissions WHERE status = "
        "'draft') RETURNING submission_id");
    st.bind_all(sha256, size, now, file_id);
    if (!st.step()) return false;
    const auto submission_id = st.get_int(0);
    st.reset();
    // Each recorded upload renews the draft's updated_at, which is the time purge_stale_drafts
    // goes by.
    c.prepare("UPDATE submissions SET updated_at = ? WHERE id = ?")
        .bind_all(now, submission_id)
        .run();
    return true;
}

bool mark_submitted(store::Connection& c, std::int64_t id) {
    const auto now = store::now_iso();
    // The subquery has to say submissions.id, since a bare id would mean the entry's own id there.
    // A returned row is the proof that the status changed.
    auto st = c.prepare(
        "UPDATE submissions SET status = 'submitted', submitted_at = ?, updated_at = ? WHERE id = "
        "? AND status = 'draft' AND EXISTS (SELECT 1 FROM submission_files WHERE submission_id = "
        "submissions.id AND sha256 IS NOT NULL) RETURNING id");
    st.bind_all(now, now, id);
    return st.step();
}

bool mark_approved(store::Connection& c, std::int64_t id, std::int64_t case_id) {
    // The status test makes the decision final: a second approval, or one after a rejection,
    // matches no row and leaves the stored case untouched.
    auto st = c.prepare(
        "UPDATE submissions SET status = 'approved', case_id = ?, decided_at = ? WHERE id = ? AND "
        "status = 'submitted' RETURNING id");
    st.bind_all(case_id, store::now_iso(), id);
    return st.step();
}

bool mark_rejected(store::Connection& c, std::int64_t id, const std::string& reason) {
    // decided_at is also the time from which purge_rejected_files measures.
    auto st = c.prepare(
        "UPDATE submissions SET status = 'rejected', reject_reason = ?, decided_at = ? WHERE id = "
        "? AND status = 'submitted' RETURNING id");
    st.bind_all(reason, store::now_iso(), id);
    return st.step();
}

// Opens no transaction, so the caller's own must hold the case and its grant together. Without the
// grant firm_sees_case would be false for the firm's new case.
std::int64_t create_case_for_firm(store::Connection& c, const std::string& caption,
                                  std::int64_t org_id) {
    const auto now = store::now_iso();
    c.prepare(
         "INSERT INTO cases (case_caption, is_skeleton, case_status, created_at, updated_at) "
         "VALUES (?, 1, 'open', ?, ?)")
        .bind_all(caption, now, now)
        .run();
    const auto case_id = c.last_insert_id();
    c.prepare("INSERT INTO firm_case_grants (firm_id, case_id) VALUES (?, ?)")
        .bind_all(org_id, case_id)
        .run();
    return case_id;
}

bool case_caption_of(store::Connection& c, std::int64_t case_id, std::string& caption) {
    auto st = c.prepare("SELECT case_caption FROM cases WHERE id = ?");
    st.bind(1, case_id);
    // `caption` is left as it was when no case has this id.
    if (!st.step()) return false;
    caption = st.get_text(0);
    return true;
}

bool firm_sees_case(store::Connection& c, std::int64_t org_id, std::int64_t case_id) {
    auto st = c.prepare("SELECT 1 FROM firm_case_grants WHERE firm_id = ? AND case_id = ?");
    st.bind_all(org_id, case_id);
    return st.step();
}

bool case_processing_open(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT 1 FROM jobs WHERE case_id = ? AND kind = 'document.process' AND state IN "
        "('queued','running') LIMIT 1");
    st.bind(1, case_id);
    return st.step();
}

void set_stored_only(store::Connection& c, std::int64_t document_id,
                     const std::string& skip_reason) {
    c.prepare(
         "UPDATE documents SET operational_state = 'accepted_terminal', skip_reason = ?, "
         "staged_at = NULL WHERE id = ?")
        .bind_all(skip_reason, document_id)
        .run();
}

std::optional<std::string> queue_staged_run(store::Connection& c, std::int64_t case_id,
                                            const std::vector<std::int64_t>& document_ids) {
    // The savepoint limits a failure to the runs queued here, so the caller's other writes survive
    // and can still be committed. If the third of five documents fails, the first two runs are
    // undone too and all five are staged.
    c.exec("SAVEPOINT submission_run");
    try {
        for (const auto id : document_ids) {
            pipeline::queue_processing(c, case_id, id, R"({"reason":"submission"})",
                                       pipeline::JobPriority::Batch);
        }
        c.exec("RELEASE submission_run");
        return std::nullopt;
    } catch (const std::exception& e) {
        // ROLLBACK TO undoes the work but keeps the savepoint open; the RELEASE after it removes
        // it.
        c.exec("ROLLBACK TO submission_run");
        c.exec("RELEASE submission_run");
        // Not queued: the files wait on the case as staged, for the processing run to take.
        for (const auto id : document_ids) pipeline::mark_staged(c, id);
        return std::string("the processing run could not be queued (") + e.what() + ").";
    }
}

// The subquery yields no case unless the document is complete, so a call for an unfinished one
// changes nothing. Once the mark is cleared, later completions no longer touch updated_at.
void end_skeleton_after(store::Connection& c, std::int64_t document_id) {
    c.prepare(
         "UPDATE cases SET is_skeleton = 0, updated_at = ? WHERE is_skeleton = 1 AND id = "
         "(SELECT case_id FROM documents WHERE id = ? AND operational_state = 'complete')")
        .bind_all(store::now_iso(), document_id)
        .run();
}

// Times are compared as text, so `before` must have the same format as store::now_iso.
std::vector<std::string> purge_stale_drafts(store::Connection& c, const std::string& before) {
    store::Transaction tx(c);
    auto held = c.prepare(
        "SELECT DISTINCT sf.sha256 FROM submission_files sf JOIN submissions s ON s.id = "
        "sf.submission_id WHERE s.status = 'draft' AND s.updated_at < ? AND sf.sha256 IS NOT "
        "NULL");
    held.bind(1, before);
    // The hashes are collected before the delete, while the rows that name them still exist.
    // Another submission or a document may hold the same bytes, so a returned hash alone does not
    // mean they are unused.
    auto shas = column_texts(held);
    held.reset();
    c.prepare("DELETE FROM submissions WHERE status = 'draft' AND updated_at < ?")
        .bind_all(before)
        .run();
    tx.commit();
    return shas;
}

std::vector<std::string> purge_rejected_files(store::Connection& c, const std::string& before) {
    store::Transaction tx(c);
    auto held = c.prepare(
        "SELECT DISTINCT sf.sha256 FROM submission_files sf JOIN submissions s ON s.id = "
        "sf.submission_id WHERE s.status = 'rejected' AND s.decided_at < ? AND "
        "s.files_purged_at IS NULL AND sf.sha256 IS NOT NULL");
    held.bind(1, before);
    auto shas = column_texts(held);
    held.reset();
    // Only the hash is cleared; the entry stays with its name and size, so the client's rejected
    // submission still lists its files.
    c.prepare(
         "UPDATE submission_files SET sha256 = NULL WHERE submission_id IN (SELECT id FROM "
         "submissions WHERE status = 'rejected' AND decided_at < ? AND files_purged_at IS NULL)")
        .bind_all(before)
        .run();
    // Stamped last, because both statements above select by files_purged_at being null. The stamp
    // keeps later purges from taking the submission again.
    c.prepare(
         "UPDATE submissions SET files_purged_at = ? WHERE status = 'rejected' AND decided_at < ? "
         "AND files_purged_at IS NULL")
        .bind_all(store::now_iso(), before)
        .run();
    tx.commit();
    return shas;
}

bool bytes_referenced(store::Connection& c, const std::string& sha256) {
    // ?1 stands in all three places and is bound once. A row in blobs counts as a reference as
    // well. The purges must have dropped their own references first, or their entries would still
    // be found here.
    auto st = c.prepare(
        "SELECT 1 WHERE EXISTS (SELECT 1 FROM documents WHERE sha256 = ?1) OR EXISTS (SELECT 1 "
        "FROM submission_files WHERE sha256 = ?1) OR EXISTS (SELECT 1 FROM blobs WHERE sha256 = "
        "?1)");
    st.bind(1, sha256);
    return st.step();
}

std::vector<std::string> administrator_emails(store::Connection& c) {
    auto st = c.prepare("SELECT email FROM users WHERE role = 'admin' AND is_active = 1");
    return column_texts(st);
}

std::optional<std::string> firm_name(store::Connection& c, std::int64_t org_id) {
    auto st = c.prepare("SELECT name FROM firms WHERE id = ?");
    st.bind(1, org_id);
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

}  // namespace merid::server::submissions
