/*
 * Holds the SQL behind intake runs, their files, the jobs that drive them and the holds awaiting a
 * decision. start_run writes a run and its first job together; add_files then records the listing,
 * next_pending_file and settle_file work through it row by row, and finish_run closes the run.
 * State changes repeat the expected old state or lease owner in their WHERE clause, so a late or
 * repeated call changes nothing. Apart from start_run and add_files, functions open no
 * transaction, which lets a caller such as file_hold commit several of them as one.
 */
#include "pipeline/intake/store.hpp"

#include "store/row.hpp"
#include "util/crypto.hpp"

namespace merid::server::pipeline::intake {

namespace {

// read_run looks columns up by name, so a field added there must be added here too.
constexpr const char* kRunColumns =
    "id, workflow_id, source, folder_ref, case_id, claimant_name, created_case, with_briefing, "
    "model, margin_multiplier, status, error, started_by, created_at, finished_at";

RunRecord read_run(const store::Row& r) {
    RunRecord run;
    run.id = r.integer("id");
    run.workflow_id = r.text("workflow_id");
    run.source = r.text("source");
    run.folder_ref = r.text("folder_ref");
    run.case_id = r.integer("case_id");
    run.claimant_name = r.opt_text("claimant_name");
    run.created_case = r.flag("created_case");
    run.with_briefing = r.flag("with_briefing");
    run.model = r.opt_text("model");
    run.margin_multiplier = r.opt_real("margin_multiplier");
    run.status = r.text("status");
    run.error = r.opt_text("error");
    run.started_by = r.opt_integer("started_by");
    run.created_at = r.text("created_at");
    run.finished_at = r.opt_text("finished_at");
    return run;
}

// Shared lookup behind both find functions. `where` is pasted into the SQL and must be a fixed
// condition with one placeholder; the value itself goes in `key`, bound as text.
std::optional<RunRecord> run_where(store::Connection& c, const std::string& where,
                                   const std::string& key, bool with_counts = true) {
    auto st = c.prepare(std::string("SELECT ") + kRunColumns + " FROM intake_runs WHERE " + where);
    st.bind(1, key);
    if (!st.step()) return std::nullopt;
    auto run = read_run(store::Row(st));
    st.reset();
    // Skips two further queries for callers that need just the run's own row.
    if (!with_counts) return run;
    auto counts =
        c.prepare("SELECT state, count(*) FROM intake_files WHERE run_id = ? GROUP BY state");
    counts.bind(1, run.id);
    // GROUP BY returns no row for a state without files, so the states are set to zero first. A
    // run with 3 filed and 1 held file then reports those numbers and 0 for the other four.
    for (const char* s : {"pending", "skipped", "duplicate", "held", "filed", "failed"})
        run.counts[s] = 0;
    while (counts.step()) run.counts[counts.get_text(0)] = counts.get_int(1);
    counts.reset();
    run.documents_processing = run_documents_processing(c, run.id);
    return run;
}

// Makes the placeholder case for a run that names a claimant and no case, using the name as the
// caption as well. The is_skeleton flag stays until clear_skeleton_when_complete finds a complete
// document.
std::int64_t create_case(store::Connection& c, const std::string& claimant, std::int64_t user_id,
                         std::optional<std::int64_t> firm_id) {
    const auto now = store::now_iso();
    c.prepare(
         "INSERT INTO cases (case_caption, claimant_name, is_skeleton, created_at, updated_at) "
         "VALUES (?, ?, 1, ?, ?)")
        .bind_all(claimant, claimant, now, now)
        .run();
    // Must be read before the grant below is inserted, which may change the connection's last
    // insert id.
    const auto id = c.last_insert_id();
    // Without a grant the new case would belong to nobody. With a firm the grant goes to the firm
    // and the user gets no personal one; otherwise it goes to the user who started the run.
    if (firm_id) {
        c.prepare("INSERT INTO firm_case_grants (firm_id, case_id) VALUES (?, ?)")
            .bind_all(*firm_id, id)
            .run();
    } else {
        c.prepare("INSERT INTO user_case_grants (user_id, case_id) VALUES (?, ?)")
            .bind_all(user_id, id)
            .run();
    }
    return id;
}

}  // namespace

// Starts a run or returns the equivalent one already running. The lookup, the case, the run row
// and its first job share one transaction, so a run cannot be stored without the job that moves it
// along. The caller must give a case_id or a claimant_name.
StartedRun start_run(store::Connection& c, const NewRun& r) {
    store::Transaction tx(c);
    StartedRun out;
    {
        std::string sql =
            "SELECT r.workflow_id, r.case_id FROM intake_runs r WHERE r.status = 'RUNNING' AND "
            "r.source = ?1 AND r.folder_ref = ?2 AND ";
        // Two requests are equivalent when source and folder agree and they aim at the same case.
        // For an existing case that is its id; for a new one no id exists yet, so the claimant
        // name is compared, ignoring letter case. The created_case test keeps the two kinds apart.
        sql += r.case_id ? "r.case_id = ?3 AND r.created_case = 0"
                         : "r.created_case = 1 AND lower(r.claimant_name) = lower(?3)";
        // Both variants use ?3, bound as an integer or as text below.
        auto st = c.prepare(sql);
        st.bind(1, r.source);
        st.bind(2, r.folder_ref);
        if (r.case_id) {
            st.bind(3, *r.case_id);
        } else {
            st.bind(3, r.claimant_name.value_or(""));
        }
        if (st.step()) {
            out.already_running = true;
            out.workflow_id = st.get_text(0);
            out.case_id = st.get_int(1);
            // Leaves without a commit, as nothing has been written yet.
            return out;
        }
    }
    // The name is dereferenced unchecked, which is why a request without a case_id has to carry
    // one.
    out.case_id =
        r.case_id ? *r.case_id : create_case(c, *r.claimant_name, r.started_by, r.firm_id);
    out.workflow_id = "intake-" + util::random_token(12);
    c.prepare(
         "INSERT INTO intake_runs (workflow_id, source, folder_ref, case_id, claimant_name, "
         "created_case, with_briefing, model, margin_multiplier, started_by, created_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(out.workflow_id, r.source, r.folder_ref, out.case_id, r.claimant_name, !r.case_id,
                  r.with_briefing, r.model, r.margin_multiplier, r.started_by, store::now_iso())
        .run();
    // The insert id is that of the run row, since the argument is evaluated before queue_step
    // inserts its job.
    queue_step(c, kListKind, c.last_insert_id(), out.case_id);
    tx.commit();
    return out;
}

std::optional<RunRecord> find_run(store::Connection& c, const std::string& workflow_id) {
    return run_where(c, "workflow_id = ?", workflow_id);
}

// The id is passed in decimal form because run_where binds its key as text.
std::optional<RunRecord> find_run_by_id(store::Connection& c, std::int64_t id, bool with_counts) {
    return run_where(c, "id = ?", std::to_string(id), with_counts);
}

// Records a listing whole or not at all. Listing again after an interruption is harmless: a file
// already recorded for the run keeps its row, including its state and attempts, and only new ids
// are added.
void add_files(store::Connection& c, std::int64_t run_id, const std::vector<SourceFile>& files) {
    store::Transaction tx(c);
    for (const auto& f : files) {
        c.prepare(
             "INSERT INTO intake_files (run_id, source_file_id, name, folder_path, mime_type, "
             "declared_size, exported) VALUES (?, ?, ?, ?, ?, ?, ?) "
             "ON CONFLICT (run_id, source_file_id) DO NOTHING")
            .bind_all(run_id, f.id, f.name, f.folder_path, f.mime_type, f.size, f.exported)
            .run();
    }
    tx.commit();
}

// Takes the lowest id, so files are settled in the order they were listed. Empty means the run has
// no pending file left. The row is not marked as taken, so it is returned again until settle_file
// changes its state.
std::optional<FileRow> next_pending_file(store::Connection& c, std::int64_t run_id) {
    auto st = c.prepare(
        "SELECT id, source_file_id, name, folder_path, mime_type, declared_size, exported, "
        "attempts FROM intake_files WHERE run_id = ? AND state = 'pending' ORDER BY id LIMIT 1");
    st.bind(1, run_id);
    if (!st.step()) return std::nullopt;
    const store::Row r(st);
    FileRow f;
    f.id = r.integer("id");
    f.file.id = r.text("source_file_id");
    f.file.name = r.text("name");
    f.file.folder_path = r.text("folder_path");
    f.file.mime_type = r.text("mime_type");
    f.file.size = r.opt_integer("declared_size");
    f.file.exported = r.flag("exported");
    f.attempts = r.integer("attempts");
    return f;
}

// Moves a file out of pending, once. RETURNING yields a row when the update matched, so false
// means the file was settled earlier or does not exist, and the stored outcome is left alone. The
// size written here is kept apart from the declared_size of the listing.
bool settle_file(store::Connection& c, std::int64_t file_id, const std::string& state,
                 const std::optional<std::string>& reason, const std::optional<std::string>& sha256,
                 std::optional<std::int64_t> size, std::optional<std::int64_t> document_id) {
    auto st = c.prepare(
        "UPDATE intake_files SET state = ?, reason = ?, sha256 = ?, size = ?, document_id = ? "
        "WHERE id = ? AND state = 'pending' RETURNING id");
    st.bind_all(state, reason, sha256, size, document_id, file_id);
    return st.step();
}

// Adds one and returns the new total, so the first attempt gives 1. An unknown file gives 0.
std::int64_t count_file_attempt(store::Connection& c, std::int64_t file_id) {
    auto st = c.prepare(
        "UPDATE intake_files SET attempts = attempts + 1 WHERE id = ? RETURNING attempts");
    st.bind(1, file_id);
    return st.step() ? st.get_int(0) : 0;
}

// The first ending wins: a run no longer RUNNING keeps its status, error and finish time.
void finish_run(store::Connection& c, std::int64_t run_id, const std::string& status,
                const std::optional<std::string>& error) {
    c.prepare(
         "UPDATE intake_runs SET status = ?, error = ?, finished_at = ? "
         "WHERE id = ? AND status = 'RUNNING'")
        .bind_all(status, error, store::now_iso(), run_id)
        .run();
}

// Counts documents, not jobs or files. DISTINCT matters because one document can have several
// matching jobs, or be named by several files of the run; a document with two queued jobs counts
// once. Zero means none of the run's filed documents is queued or being processed.
std::int64_t run_documents_processing(store::Connection& c, std::int64_t run_id) {
    auto st = c.prepare(
        "SELECT count(DISTINCT f.document_id) FROM intake_files f JOIN jobs j ON "
        "j.document_id = f.document_id AND j.kind = 'document.process' AND "
        "j.state IN ('queued', 'running') WHERE f.run_id = ? AND f.state = 'filed'");
    st.bind(1, run_id);
    return st.step() ? st.get_int(0) : 0;
}

// Safe to repeat: a case that is no longer a skeleton, or has no complete document yet, matches
// nothing and keeps its updated_at.
void clear_skeleton_when_complete(store::Connection& c, std::int64_t case_id) {
    c.prepare(
         "UPDATE cases SET is_skeleton = 0, updated_at = ? WHERE id = ? AND is_skeleton = 1 AND "
         "EXISTS (SELECT 1 FROM documents d WHERE d.case_id = cases.id AND "
         "d.operational_state = 'complete')")
        .bind_all(store::now_iso(), case_id)
        .run();
}

// Puts one step of the chain on the job queue. The run travels in the payload, so run 7 gives
// {"run_id":7}, while case_id is a column of its own. Nothing here looks for an existing job of
// the same run.
void queue_step(store::Connection& c, const char* kind, std::int64_t run_id, std::int64_t case_id) {
    c.prepare(
         "INSERT INTO jobs (kind, case_id, payload, created_at, priority) VALUES (?, ?, ?, ?, 3)")
        .bind_all(kind, case_id, "{\"run_id\":" + std::to_string(run_id) + "}", store::now_iso())
        .run();
}

// Gives the claimed job back with a delay and a recorded error. The lease_owner condition means a
// worker whose lease has passed to another cannot disturb the new holder's claim. The attempts
// count is left as it is, unlike in requeue_step_now.
void retry_step_later(store::Connection& c, std::int64_t job_id, const std::string& owner,
                      int seconds, const std::string& error) {
    c.prepare(
         "UPDATE jobs SET state = 'queued', lease_owner = NULL, lease_expires = NULL, "
         "not_before = ?, error = ? WHERE id = ? AND lease_owner = ?")
        .bind_all(store::iso_from_now(seconds), error, job_id, owner)
        .run();
}

// Gives the job back after progress, not failure: attempts, delay and error are cleared so that a
// run of many files does not carry the count of one step into the next. The same lease_owner
// condition applies.
void requeue_step_now(store::Connection& c, std::int64_t job_id, const std::string& owner) {
    c.prepare(
         "UPDATE jobs SET state = 'queued', lease_owner = NULL, lease_expires = NULL, "
         "attempts = 0, not_before = NULL, error = NULL WHERE id = ? AND lease_owner = ?")
        .bind_all(job_id, owner)
        .run();
}

// Rebuilds the identity of a user for work done outside a request. Role and organisation are read
// now, so changes since the run started take effect, and a deactivated or deleted user gives
// nothing.
std::optional<http::Principal> principal_of(store::Connection& c, std::int64_t user_id) {
    auto st = c.prepare("SELECT id, role, org_id, email FROM users WHERE id = ? AND is_active = 1");
    st.bind(1, user_id);
    if (!st.step()) return std::nullopt;
    http::Principal p;
    p.user_id = st.get_int(0);
    p.role = st.get_text(1);
    p.org_id = st.get_opt_int(2);
    p.email = st.get_text(3);
    return p;
}

// Maps each filename in use in the case to one document, leaving out dismissed, junk and
// superseded ones. If documents 12 and 40 share a name, max(id) picks 40, the later row.
std::map<std::string, std::int64_t> live_names(store::Connection& c, std::int64_t case_id) {
    std::map<std::string, std::int64_t> out;
    auto st = c.prepare(
        "SELECT filename, max(id) FROM documents WHERE case_id = ? AND is_dismissed = 0 AND "
        "is_junk = 0 AND superseded_by IS NULL GROUP BY filename");
    st.bind(1, case_id);
    while (st.step()) out[st.get_text(0)] = st.get_int(1);
    return out;
}

// Derives speeds from recent processing jobs that recorded their time. Text documents are averaged
// per document and OCR documents per page, because OCR work is measured by page count here. With
// OCR jobs of 60000 ms for 10 pages and 30000 ms for 5, the page figure is 90000 / 15 = 6000 ms.
std::optional<Throughput> measured_throughput(store::Connection& c) {
    // Documents read from text, and documents read by OCR (they carry an OCR confidence).
    auto st = c.prepare(
        "SELECT count(*) AS runs, "
        "avg(CASE WHEN ocr IS NULL THEN ms END) AS per_doc, "
        "sum(CASE WHEN ocr IS NOT NULL THEN ms END) AS ocr_ms, "
        "sum(CASE WHEN ocr IS NOT NULL THEN pages END) AS ocr_pages FROM "
        "(SELECT CAST(json_extract(j.result, '$.millis') AS REAL) AS ms, "
        "CAST(json_extract(j.result, '$.pages') AS INTEGER) AS pages, d.ocr_confidence AS ocr "
        "FROM jobs j JOIN documents d ON d.id = j.document_id "
        "WHERE j.kind = 'document.process' AND j.state = 'complete' AND json_valid(j.result) AND "
        "json_extract(j.result, '$.millis') IS NOT NULL ORDER BY j.id DESC LIMIT 500)");
    if (!st.step()) return std::nullopt;
    const store::Row r(st);
    const auto runs = r.integer("runs");
    const auto per_doc = r.opt_real("per_doc");
    // An aggregate without GROUP BY returns a row even over no jobs, so emptiness shows in the
    // count and not in step(). per_doc is also null when all the sampled documents were read by
    // OCR, and then no estimate is given.
    if (runs == 0 || !per_doc) return std::nullopt;
    Throughput t;
    t.runs = runs;
    t.ms_per_document = *per_doc;
    const auto pages = r.opt_integer("ocr_pages").value_or(0);
    // Zero stands for no OCR pages measured, and the test also prevents a division by zero.
    t.ms_per_page = pages > 0 ? r.opt_real("ocr_ms").value_or(0) / static_cast<double>(pages) : 0;
    return t;
}

namespace {

// Ends in a space so that a WHERE clause can follow directly. The alias c is what scope conditions
// refer to, and coalesce turns missing values into empty strings for read_facts.
constexpr const char* kFactsSql =
    "SELECT c.id, c.case_caption, coalesce(c.claimant_name, '') AS claimant_name, "
    "coalesce(c.nyscef_index_number, '') AS index_number, "
    "coalesce(c.accident_date, '') AS accident_date, coalesce(c.operating_entity, '') AS p1, "
    "coalesce(c.employer, '') AS p2, coalesce(c.plaintiff_employer, '') AS p3 FROM cases c ";

CaseFacts read_facts(const store::Row& r) {
    CaseFacts f;
    f.id = r.integer("id");
    f.caption = r.text("case_caption");
    f.claimant_name = r.text("claimant_name");
    f.index_number = r.text("index_number");
    f.accident_date = r.text("accident_date");
    // Collects the three party columns in a fixed order and drops blank ones, so parties holds no
    // empty name to compare against. Equal names in two columns are both kept.
    for (const char* p : {"p1", "p2", "p3"}) {
        if (auto v = r.text(p); !v.empty()) f.parties.push_back(std::move(v));
    }
    return f;
}

}  // namespace

// Applies no visibility check; cases_in_scope is the variant limited to what a caller may see.
std::optional<CaseFacts> case_facts(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(std::string(kFactsSql) + "WHERE c.id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    return read_facts(store::Row(st));
}

std::vector<CaseFacts> cases_in_scope(store::Connection& c, const auth::CaseScope& scope,
                                      int limit) {
    auto st =
        c.prepare(std::string(kFactsSql) + "WHERE " + scope.condition + " ORDER BY c.id LIMIT ?");
    // The scope binds however many placeholders its condition has, starting at 1, and returns the
    // next free index, which belongs to LIMIT.
    const auto next = scope.bind(st, 1);
    st.bind(next, limit);
    std::vector<CaseFacts> out;
    // One Row serves the whole loop because it reads whatever row the statement currently stands
    // on.
    const store::Row r(st);
    while (st.step()) out.push_back(read_facts(r));
    return out;
}

// Leaves staging_status and the decision columns out, so they start at their column defaults. The
// values are matched to the columns by position, so the two lists must be changed together.
std::int64_t insert_hold(store::Connection& c, const NewHold& h) {
    c.prepare(
         "INSERT INTO staged_intakes (run_id, case_id, filename, source, content_type, sha256, "
         "size, reason, match_case_id, confidence, match_page, match_char_start, match_char_end, "
         "match_quote, near_duplicate_of, created_at) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(h.run_id, h.case_id, h.filename, h.source, h.content_type, h.sha256, h.size,
                  h.reason, h.match_case_id, h.confidence, h.match_page, h.match_char_start,
                  h.match_char_end, h.match_quote, h.near_duplicate_of, store::now_iso())
        .run();
    return c.last_insert_id();
}

namespace {

// The s. prefix is required: holds_in_scope joins cases, which has id and created_at columns of
// its own.
constexpr const char* kHoldColumns =
    "s.id, s.case_id, s.run_id, s.filename, s.source, s.content_type, s.sha256, s.size, "
    "s.reason, s.match_case_id, s.confidence, s.match_page, s.match_char_start, "
    "s.match_char_end, s.match_quote, s.near_duplicate_of, s.staging_status, s.decided_by, "
    "s.decided_at, s.document_id, s.created_at";

HoldRow read_hold(const store::Row& r) {
    HoldRow h;
    h.id = r.integer("id");
    h.case_id = r.integer("case_id");
    h.run_id = r.opt_integer("run_id");
    h.filename = r.text("filename");
    h.source = r.text("source");
    h.content_type = r.text("content_type");
    h.sha256 = r.opt_text("sha256");
    h.size = r.integer("size");
    h.reason = r.text("reason");
    h.match_case_id = r.opt_integer("match_case_id");
    h.confidence = r.opt_real("confidence");
    h.match_page = r.opt_integer("match_page");
    h.match_char_start = r.opt_integer("match_char_start");
    h.match_char_end = r.opt_integer("match_char_end");
    h.match_quote = r.opt_text("match_quote");
    h.near_duplicate_of = r.opt_integer("near_duplicate_of");
    h.staging_status = r.text("staging_status");
    h.decided_by = r.opt_integer("decided_by");
    h.decided_at = r.opt_text("decided_at");
    h.document_id = r.opt_integer("document_id");
    h.created_at = r.text("created_at");
    return h;
}

}  // namespace

// The join to cases exists for the scope condition, which names the alias c; the holds themselves
// supply all the selected columns. Descending ids put the latest holds first, so the limit cuts
// off the oldest.
std::vector<HoldRow> holds_in_scope(store::Connection& c, const auth::CaseScope& scope, int limit) {
    auto st = c.prepare(std::string("SELECT ") + kHoldColumns +
                        " FROM staged_intakes s JOIN cases c ON c.id = s.case_id WHERE " +
                        scope.condition + " ORDER BY s.id DESC LIMIT ?");
    const auto next = scope.bind(st, 1);
    st.bind(next, limit);
    std::vector<HoldRow> out;
    const store::Row r(st);
    while (st.step()) out.push_back(read_hold(r));
    return out;
}

// Looks up by id alone, whatever its status or case. Visibility is left to the caller, as
// visible_hold does.
std::optional<HoldRow> find_hold(store::Connection& c, std::int64_t id) {
    auto st =
        c.prepare(std::string("SELECT ") + kHoldColumns + " FROM staged_intakes s WHERE s.id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return read_hold(store::Row(st));
}

// Records the outcome together with who decided and when, provided the hold is still pending.
// False means it was decided earlier or does not exist, and callers then abandon their
// transaction, so nothing they wrote alongside survives.
bool decide_hold(store::Connection& c, std::int64_t id, const std::string& status, std::int64_t by,
                 std::optional<std::int64_t> document_id) {
    auto st = c.prepare(
        "UPDATE staged_intakes SET staging_status = ?, decided_by = ?, decided_at = ?, "
        "document_id = ? WHERE id = ? AND staging_status = 'pending' RETURNING id");
    st.bind_all(status, by, store::now_iso(), document_id, id);
    return st.step();
}

// Asks whether a document, as its original or its rendition, or another hold refers to the
// content. The hold being released is left out, as its own reference is the one going away. With
// one document and one other hold the sum is 2, so the bytes must stay.
bool bytes_in_use(store::Connection& c, const std::string& sha256, std::int64_t except_hold) {
    auto st = c.prepare(
        "SELECT (SELECT count(*) FROM documents WHERE sha256 = ?1 OR rendition_sha256 = ?1) + "
        "(SELECT count(*) FROM staged_intakes WHERE sha256 = ?1 AND id <> ?2)");
    st.bind_all(sha256, except_hold);
    return st.step() && st.get_int(0) > 0;
}

// Clears the hold's reference before removing the blob row, so the hold never names a row that is
// gone. The blob row survives while anything else uses the content. The file on disk is not
// touched here; reject_hold removes it after its commit.
void release_hold_bytes(store::Connection& c, std::int64_t hold_id, const std::string& sha256) {
    c.prepare("UPDATE staged_intakes SET sha256 = NULL WHERE id = ?").bind_all(hold_id).run();
    if (!bytes_in_use(c, sha256, hold_id)) {
        c.prepare("DELETE FROM blobs WHERE sha256 = ?").bind_all(sha256).run();
    }
}

// Looks within one case and at undecided holds, so content rejected earlier, or held for a
// different case, does not count as a match.
bool pending_hold_with_content(store::Connection& c, std::int64_t case_id,
                               const std::string& sha256) {
    auto st = c.prepare(
        "SELECT 1 FROM staged_intakes WHERE case_id = ? AND sha256 = ? AND "
        "staging_status = 'pending' LIMIT 1");
    st.bind_all(case_id, sha256);
    return st.step();
}

}  // namespace merid::server::pipeline::intake
