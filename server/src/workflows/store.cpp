/*
 * Keeps workflow runs and their queue entries in the database. Starting or retrying writes the run
 * and its job in one transaction; the job's payload holds the run id and the run holds the job id,
 * so each leads to the other. A run goes from queued to running to complete or failed, and
 * requeue_failed takes a failed one back to queued. The updates made while a run is worked on are
 * single statements that do not check the current status, so their caller must keep the order.
 */
#include "workflows/store.hpp"

#include "store/row.hpp"
#include "util/crypto.hpp"

namespace merid::server::workflows {

namespace {

// Each query whose row goes to read_run selects this list, since that function looks columns up by
// name; a new field belongs in both.
constexpr const char* kColumns =
    "run_id, template_id, case_id, job_id, status, stage, work_json, output, docx_sha256, "
    "file_name, created_by, created_by_user, provider_user, drafter, started_at, completed_at, "
    "error, attempts";

// The statement must stand on a row, that is, step() must just have returned true.
Run read_run(const store::Statement& st) {
    const store::Row row(st);
    Run r;
    r.run_id = row.text("run_id");
    r.template_id = row.text("template_id");
    r.case_id = row.integer("case_id");
    r.job_id = row.opt_integer("job_id");
    r.status = row.text("status");
    r.stage = row.text("stage");
    r.work_json = row.text("work_json");
    r.output = row.opt_text("output");
    r.docx_sha256 = row.opt_text("docx_sha256");
    r.file_name = row.opt_text("file_name");
    r.created_by = row.text("created_by");
    r.created_by_user = row.opt_integer("created_by_user");
    r.provider_user = row.opt_integer("provider_user");
    r.drafter = row.opt_text("drafter");
    r.started_at = row.text("started_at");
    r.completed_at = row.opt_text("completed_at");
    r.error = row.opt_text("error");
    r.attempts = row.integer("attempts");
    return r;
}

// The payload is joined without escaping, which works because a run id is a UUID and has no quotes
// or backslashes.
std::int64_t insert_job(store::Connection& c, std::int64_t case_id, const std::string& run_id,
                        const std::string& at) {
    c.prepare(
         "INSERT INTO jobs (kind, case_id, payload, priority, max_attempts, created_at) "
         "VALUES (?, ?, ?, 2, 3, ?)")
        .bind_all(std::string(kRunKind), case_id, "{\"run_id\":\"" + run_id + "\"}", at)
        .run();
    // Must be read on the same connection before another insert replaces it.
    return c.last_insert_id();
}

std::optional<Run> active_run(store::Connection& c, const std::string& template_id,
                              std::int64_t case_id) {
    auto st = c.prepare(std::string("SELECT ") + kColumns +
                        " FROM workflow_runs WHERE case_id = ? AND template_id = ? AND status IN "
                        "('queued', 'running')");
    st.bind_all(case_id, template_id);
    if (!st.step()) return std::nullopt;
    return read_run(st);
}

}  // namespace

// The check for an active run and all the writes share one transaction, so a failure midway cannot
// leave a run without its job.
StartedRun start_run(store::Connection& c, const std::string& template_id, std::int64_t case_id,
                     const std::string& created_by, std::optional<std::int64_t> created_by_user,
                     std::optional<std::int64_t> provider_user,
                     const std::optional<std::string>& at) {
    store::Transaction tx(c);
    if (auto existing = active_run(c, template_id, case_id)) {
        // Nothing has been written at this point; the commit just closes the transaction.
        tx.commit();
        return {std::move(*existing), false};
    }
    // One timestamp serves both the run and its job.
    const auto when = at.value_or(store::now_iso());
    const auto run_id = util::uuid_v4();
    c.prepare(
         "INSERT INTO workflow_runs (run_id, template_id, case_id, created_by, created_by_user, "
         "provider_user, started_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind_all(run_id, template_id, case_id, created_by, created_by_user, provider_user, when)
        .run();
    // The two rows refer to each other, so the run is inserted first, then the job with the run's
    // id, and the job's id is written back last.
    const auto job_id = insert_job(c, case_id, run_id, when);
    c.prepare("UPDATE workflow_runs SET job_id = ? WHERE run_id = ?")
        .bind_all(job_id, run_id)
        .run();
    tx.commit();
    // Read again because the insert leaves status and stage to the table's defaults.
    return {*find_run(c, run_id), true};
}

std::optional<Run> find_run(store::Connection& c, const std::string& run_id) {
    auto st = c.prepare(std::string("SELECT ") + kColumns + " FROM workflow_runs WHERE run_id = ?");
    st.bind(1, run_id);
    if (!st.step()) return std::nullopt;
    return read_run(st);
}

// Fills only the selected fields; the others keep their defaults, so the result must not be used
// as a full run.
std::optional<Run> find_run_state(store::Connection& c, const std::string& run_id) {
    auto st = c.prepare(
        "SELECT run_id, template_id, case_id, status, stage, drafter, started_at, error "
        "FROM workflow_runs WHERE run_id = ?");
    st.bind(1, run_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    Run r;
    r.run_id = row.text("run_id");
    r.template_id = row.text("template_id");
    r.case_id = row.integer("case_id");
    r.status = row.text("status");
    r.stage = row.text("stage");
    r.drafter = row.opt_text("drafter");
    r.started_at = row.text("started_at");
    r.error = row.opt_text("error");
    return r;
}

// Runs with an equal start time are ordered by rowid, the later insert first. A retry leaves
// `started_at` alone, so the run keeps its place.
std::vector<Run> runs_of_case(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(std::string("SELECT ") + kColumns +
                        " FROM workflow_runs WHERE case_id = ? ORDER BY started_at DESC, "
                        "rowid DESC");
    st.bind(1, case_id);
    std::vector<Run> out;
    while (st.step()) out.push_back(read_run(st));
    return out;
}

// A retry keeps the run's id and start time but gets a new job. `attempts` and `drafter` are not
// reset.
Result<Run> requeue_failed(store::Connection& c, const std::string& run_id) {
    store::Transaction tx(c);
    auto run = find_run(c, run_id);
    if (!run) return Error{Errc::NotFound, "Run not found"};
    // The refusals here all return before the first write, so leaving the transaction uncommitted
    // loses nothing.
    if (run->status != "failed") {
        return Error{Errc::Conflict,
                     "Only a failed run can be retried; this one is " + run->status + "."};
    }
    // This run is failed, so a match is another run: if A failed and B was then started, retrying
    // A is refused until B ends.
    if (active_run(c, run->template_id, run->case_id)) {
        return Error{Errc::Conflict,
                     "Another run of this workflow is already in progress on this case."};
    }
    const auto now = store::now_iso();
    const auto job_id = insert_job(c, run->case_id, run_id, now);
    // Emptying `work_json` drops the stage results of the failed try. Once `job_id` changes,
    // run_of_job no longer finds this run by its old job.
    c.prepare(
         "UPDATE workflow_runs SET job_id = ?, status = 'queued', stage = 'queued', "
         "work_json = '{}', error = NULL, completed_at = NULL WHERE run_id = ?")
        .bind_all(job_id, run_id)
        .run();
    tx.commit();
    return *find_run(c, run_id);
}

// Returns the hash of the run's file when no row uses it any more, leaving the file itself for the
// caller to delete; an empty optional means there is nothing to delete.
Result<std::optional<std::string>> delete_run(store::Connection& c, const std::string& run_id) {
    store::Transaction tx(c);
    const auto run = find_run(c, run_id);
    if (!run) return Error{Errc::NotFound, "Run not found"};
    // A queued or running run still has a job that refers to it.
    if (run->status != "complete" && run->status != "failed") {
        return Error{Errc::Conflict,
                     "A run that is " + run->status + " cannot be removed; wait until it ends."};
    }
    // The row must go before the count below, or the run would count itself and the sum could
    // never be 0.
    c.prepare("DELETE FROM workflow_runs WHERE run_id = ?").bind_all(run_id).run();
    std::optional<std::string> orphan;
    if (run->docx_sha256) {
        // Identical drafts share one file. With two such runs, removing the first counts 1 and
        // keeps the file; removing the second counts 0 and returns the hash, unless a document or
        // staged intake uses it. The single bind fills every `?1`.
        auto st = c.prepare(
            "SELECT (SELECT count(*) FROM workflow_runs WHERE docx_sha256 = ?1) + "
            "(SELECT count(*) FROM documents WHERE sha256 = ?1 OR rendition_sha256 = ?1) + "
            "(SELECT count(*) FROM staged_intakes WHERE sha256 = ?1)");
        st.bind(1, *run->docx_sha256);
        if (st.step() && st.get_int(0) == 0) orphan = run->docx_sha256;
    }
    tx.commit();
    return orphan;
}

// Finds nothing when the run was removed or a retry has given it a newer job.
std::optional<Run> run_of_job(store::Connection& c, std::int64_t job_id) {
    auto st = c.prepare(std::string("SELECT ") + kColumns + " FROM workflow_runs WHERE job_id = ?");
    st.bind(1, job_id);
    if (!st.step()) return std::nullopt;
    return read_run(st);
}

// Stage and work are written in one statement, so an interruption cannot leave a stage beside
// another stage's results.
void set_stage(store::Connection& c, const std::string& run_id, const std::string& stage,
               const std::string& work_json) {
    c.prepare(
         "UPDATE workflow_runs SET status = 'running', stage = ?, work_json = ? WHERE run_id = ?")
        .bind_all(stage, work_json, run_id)
        .run();
}

// Can be set ahead of the result; complete_run overwrites it with the drafter it is given.
void set_drafter(store::Connection& c, const std::string& run_id, const std::string& drafter) {
    c.prepare("UPDATE workflow_runs SET drafter = ? WHERE run_id = ?")
        .bind_all(drafter, run_id)
        .run();
}

// Added up inside the SQL, so no earlier read can go stale; the count runs on across retries.
void count_attempt(store::Connection& c, const std::string& run_id) {
    c.prepare("UPDATE workflow_runs SET attempts = attempts + 1 WHERE run_id = ?")
        .bind_all(run_id)
        .run();
}

// One statement sets the status and the file's hash together, so a reader that sees a complete run
// can also download it. The file must be stored before this call.
void complete_run(store::Connection& c, const std::string& run_id, const std::string& output,
                  const std::string& docx_sha256, const std::string& file_name,
                  const std::string& drafter, const std::string& at) {
    c.prepare(
         "UPDATE workflow_runs SET status = 'complete', stage = 'complete', output = ?, "
         "docx_sha256 = ?, file_name = ?, drafter = ?, completed_at = ?, error = NULL "
         "WHERE run_id = ?")
        .bind_all(output, docx_sha256, file_name, drafter, at, run_id)
        .run();
}

// `stage` is left as it was, so a failed run still shows where it stopped.
void fail_run(store::Connection& c, const std::string& run_id, const std::string& error,
              const std::string& at) {
    c.prepare(
         "UPDATE workflow_runs SET status = 'failed', error = ?, completed_at = ? "
         "WHERE run_id = ?")
        .bind_all(error, at, run_id)
        .run();
}

// Returns the lowest id of a document that blocks the case. One that is no longer 'active' still
// blocks while it has a queued or running 'document.process' job; dismissed, junk and superseded
// documents never do.
std::optional<std::int64_t> document_still_processing(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT d.id FROM documents d WHERE d.case_id = ? AND d.is_dismissed = 0 AND "
        "d.is_junk = 0 AND d.superseded_by IS NULL AND (d.operational_state = 'active' OR "
        "EXISTS (SELECT 1 FROM jobs j WHERE j.document_id = d.id AND j.kind = "
        "'document.process' AND j.state IN ('queued', 'running'))) ORDER BY d.id LIMIT 1");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    return st.get_int(0);
}

// Picks one attorney: a lead before others, then the earliest assignment, then the lowest id. A
// lead assigned in May therefore wins over a colleague assigned in March. The left join keeps an
// attorney without a firm, and with no attorney the result keeps its defaults.
Counsel counsel_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT u.id, coalesce(u.full_name, u.email) AS name, u.email, "
        "coalesce(f.name, '') AS firm FROM case_assignments a JOIN users u ON u.id = a.user_id "
        "LEFT JOIN firms f ON f.id = u.org_id WHERE a.case_id = ? AND u.role = 'attorney' "
        "ORDER BY CASE a.role WHEN 'lead' THEN 0 ELSE 1 END, a.created_at, u.id LIMIT 1");
    st.bind(1, case_id);
    Counsel out;
    if (st.step()) {
        const store::Row row(st);
        out.lead_user_id = row.integer("id");
        out.lead_name = row.text("name");
        out.lead_email = row.text("email");
        out.firm_name = row.text("firm");
    }
    return out;
}

std::string case_details(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT details_json FROM cases WHERE id = ?");
    st.bind(1, case_id);
    // A missing case yields an empty object, so the caller still gets valid JSON.
    return st.step() ? st.get_text(0) : "{}";
}

std::string user_name(store::Connection& c, std::int64_t user_id) {
    // nullif turns an empty name into NULL so that coalesce moves on to the email. An unknown user
    // gives an empty string, which the start route replaces with the caller's own email.
    auto st = c.prepare("SELECT coalesce(nullif(full_name, ''), email) FROM users WHERE id = ?");
    st.bind(1, user_id);
    return st.step() ? st.get_text(0) : "";
}

}  // namespace merid::server::workflows
