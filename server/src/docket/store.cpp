/*
 * Keeps the docket, its acquisitions, the decisions on candidates and the background jobs in SQL
 * tables, and turns rows into the structs the callers use. A sync runs in a fixed order:
 * begin_sync numbers it, upsert_entry stamps each row with that number, and finish_sync removes
 * unlinked rows with an older stamp. An acquisition starts with its job in one transaction, moves
 * through stages, and ends either failed or linked to its entry. The functions hold no state of
 * their own; what they share is in the tables.
 */
#include "docket/store.hpp"

#include "store/row.hpp"

namespace merid::server::docket {

namespace {

// read_entry looks columns up by name, so this list and that function must change together. The
// acquisition columns are renamed because both tables have an id, and they are null for an entry
// that was never acquired.
constexpr const char* kEntryColumns =
    "e.id, e.case_id, e.provider_entry_id, e.docket_number, e.document_filed_date, "
    "e.docket_entry_date, e.document_name, e.document_description, e.entry_text, e.entry_kind, "
    "e.requires_order, e.provider_document_id, e.provider_case_id, e.source_case_number, "
    "e.source_caption, e.source_is_primary, e.linked_document_id, e.link_origin, "
    "a.id AS acquisition_id, a.status AS acquisition_state, a.progress AS acquisition_progress, "
    "a.error AS acquisition_error";

// The entries with their latest acquisition.
constexpr const char* kEntryFrom =
    " FROM docket_entries e LEFT JOIN docket_acquisitions a ON a.id = (SELECT max(x.id) FROM "
    "docket_acquisitions x WHERE x.docket_entry_id = e.id)";

DocketEntry read_entry(const store::Row& r) {
    DocketEntry e;
    e.id = r.integer("id");
    e.case_id = r.integer("case_id");
    e.provider_entry_id = r.text("provider_entry_id");
    e.docket_number = r.opt_integer("docket_number");
    e.document_filed_date = r.opt_text("document_filed_date");
    e.docket_entry_date = r.opt_text("docket_entry_date");
    e.document_name = r.opt_text("document_name");
    e.document_description = r.opt_text("document_description");
    e.entry_text = r.opt_text("entry_text");
    e.entry_kind = r.text("entry_kind");
    e.requires_order = r.flag("requires_order");
    e.provider_document_id = r.opt_text("provider_document_id");
    e.provider_case_id = r.opt_text("provider_case_id");
    e.source_case_number = r.opt_text("source_case_number");
    e.source_caption = r.opt_text("source_caption");
    e.source_is_primary = r.flag("source_is_primary");
    e.linked_document_id = r.opt_integer("linked_document_id");
    e.link_origin = r.opt_text("link_origin");
    e.acquisition_id = r.opt_integer("acquisition_id");
    e.acquisition_state = r.opt_text("acquisition_state");
    e.acquisition_progress = r.opt_text("acquisition_progress");
    e.acquisition_error = r.opt_text("acquisition_error");
    return e;
}

// The condition becomes part of the statement text, so it must be fixed text from the code, with
// the case id as its single placeholder. Rows that share a position are ordered by id, which keeps
// the order stable between reads.
std::vector<DocketEntry> entries_where(store::Connection& c, const std::string& where,
                                       std::int64_t case_id) {
    auto st = c.prepare(std::string("SELECT ") + kEntryColumns + kEntryFrom + " WHERE " + where +
                        " ORDER BY e.position, e.id");
    st.bind(1, case_id);
    // One Row serves the whole loop: it reads whatever row the statement currently stands on, so
    // it is only meaningful after a step that returned true.
    const store::Row row(st);
    std::vector<DocketEntry> out;
    while (st.step()) out.push_back(read_entry(row));
    return out;
}

// Later updates of the mirror match on the case id and would change nothing without a row. For an
// existing row only the index number is replaced; sync time, generation and refresh state stay.
void ensure_mirror(store::Connection& c, const CaseRef& ref) {
    c.prepare(
         "INSERT INTO docket_mirrors (case_id, nyscef_index_number) VALUES (?, ?) "
         "ON CONFLICT (case_id) DO UPDATE SET nyscef_index_number = excluded.nyscef_index_number")
        .bind_all(ref.id, ref.nyscef_index_number)
        .run();
}

}  // namespace

std::optional<CaseRef> case_ref(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT id, nyscef_index_number, court FROM cases WHERE id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    const store::Row r(st);
    CaseRef ref{r.integer("id"), r.opt_text("nyscef_index_number"), r.opt_text("court")};
    // An empty index number is turned into no value, so callers need to test only for presence.
    // cases_with_index applies the same rule in its query.
    if (ref.nyscef_index_number && ref.nyscef_index_number->empty())
        ref.nyscef_index_number.reset();
    return ref;
}

// A case that was never refreshed has no mirror row; the view then has an empty provider name and
// no sync time or refresh state.
DocketView docket_of(store::Connection& c, const CaseRef& ref) {
    DocketView v;
    v.case_id = ref.id;
    v.nyscef_index_number = ref.nyscef_index_number;
    auto st = c.prepare(
        "SELECT last_synced_at, provider_name, refresh_status, refresh_error, refresh_progress "
        "FROM docket_mirrors WHERE case_id = ?");
    st.bind(1, ref.id);
    if (st.step()) {
        const store::Row r(st);
        v.last_synced_at = r.opt_text("last_synced_at");
        v.provider_name = r.opt_text("provider_name").value_or("");
        v.refresh_status = r.opt_text("refresh_status");
        v.refresh_error = r.opt_text("refresh_error");
        v.refresh_progress = r.opt_text("refresh_progress");
    }
    // Entries are read whether or not a mirror row was found, and without regard to the index
    // number, so a caller that wants them hidden has to do it itself.
    v.entries = entries_where(c, "e.case_id = ?", ref.id);
    return v;
}

// Matching on both ids means an entry of another case is answered as not found, exactly like an id
// that does not exist.
std::optional<DocketEntry> entry_of(store::Connection& c, std::int64_t case_id,
                                    std::int64_t entry_id) {
    auto st = c.prepare(std::string("SELECT ") + kEntryColumns + kEntryFrom +
                        " WHERE e.id = ? AND e.case_id = ?");
    st.bind_all(entry_id, case_id);
    if (!st.step()) return std::nullopt;
    return read_entry(store::Row(st));
}

// Allows one open refresh per case: the search for an open job, the new job and the mirror's state
// share a transaction, so a queued state is not stored without its job.
std::int64_t queue_refresh(store::Connection& c, const CaseRef& ref, int priority) {
    store::Transaction tx(c);
    auto open = c.prepare(
        "SELECT id FROM jobs WHERE case_id = ? AND kind = 'docket.refresh' AND state IN "
        "('queued', 'running')");
    open.bind(1, ref.id);
    // Leaves before anything is written, so the progress of a running refresh is not overwritten
    // with "queued". Two presses in a row get the same job id.
    if (open.step()) return open.get_int(0);
    // Must come before the status update below, which would otherwise match no row on the first
    // refresh of a case.
    ensure_mirror(c, ref);
    const auto id = queue_job(c, kRefreshKind, ref.id, "{}", priority);
    c.prepare(
         "UPDATE docket_mirrors SET refresh_status = 'queued', refresh_error = NULL, "
         "refresh_progress = 'Waiting for a worker to sync the docket.' WHERE case_id = ?")
        .bind(1, ref.id)
        .run();
    tx.commit();
    return id;
}

// Writes all three columns each time: passing no progress or no error clears what was there.
// Without a mirror row it has no effect.
void set_refresh_state(store::Connection& c, std::int64_t case_id, const std::string& status,
                       const std::optional<std::string>& progress,
                       const std::optional<std::string>& error) {
    c.prepare(
         "UPDATE docket_mirrors SET refresh_status = ?, refresh_progress = ?, refresh_error = ? "
         "WHERE case_id = ?")
        .bind_all(status, progress, error, case_id)
        .run();
}

// Raises the counter and reads the new value in one statement. If it stood at 4, this run is 5,
// and rows still stamped 4 at the end were not seen in it.
std::int64_t begin_sync(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "UPDATE docket_mirrors SET sync_generation = sync_generation + 1 WHERE case_id = ? "
        "RETURNING sync_generation");
    st.bind(1, case_id);
    // A case without a mirror row has no counter to raise, so its run is numbered 1 and nothing is
    // stored.
    if (!st.step()) return 1;
    return st.get_int(0);
}

// The provider's entry id identifies a row within its case, so repeating a sync updates rows in
// place. The update leaves the document link, its origin and created_at alone, which lets a link
// survive every sync. The generation is written on both insert and update; a row left with an old
// one could be deleted by finish_sync.
void upsert_entry(store::Connection& c, std::int64_t case_id, std::int64_t generation,
                  std::int64_t position, const ProviderCase& source, const ProviderEntry& e) {
    const auto now = store::now_iso();
    c.prepare(
         "INSERT INTO docket_entries (case_id, provider_entry_id, position, docket_number, "
         "document_filed_date, docket_entry_date, document_name, document_description, "
         "entry_text, entry_kind, requires_order, provider_document_id, provider_case_id, "
         "source_case_number, source_caption, source_is_primary, seen_generation, created_at, "
         "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
         "ON CONFLICT (case_id, provider_entry_id) DO UPDATE SET position = excluded.position, "
         "docket_number = excluded.docket_number, "
         "document_filed_date = excluded.document_filed_date, "
         "docket_entry_date = excluded.docket_entry_date, "
         "document_name = excluded.document_name, "
         "document_description = excluded.document_description, "
         "entry_text = excluded.entry_text, entry_kind = excluded.entry_kind, "
         "requires_order = excluded.requires_order, "
         "provider_document_id = excluded.provider_document_id, "
         "provider_case_id = excluded.provider_case_id, "
         "source_case_number = excluded.source_case_number, "
         "source_caption = excluded.source_caption, "
         "source_is_primary = excluded.source_is_primary, "
         "seen_generation = excluded.seen_generation, updated_at = excluded.updated_at")
        .bind_all(case_id, e.provider_entry_id, position, e.docket_number, e.filed_date,
                  e.entry_date, e.document_name, e.document_description, e.entry_text,
                  e.is_document ? "document" : "event", e.requires_order ? 1 : 0,
                  e.provider_document_id, source.provider_case_id, source.case_number,
                  source.caption, source.primary ? 1 : 0, generation, now, now)
        .run();
}

// Call it only after every entry of the run was upserted, since it treats an older stamp as gone
// from the provider. In run 5, a row last seen in run 4 is deleted if unlinked and kept if a
// document is linked to it. Answers how many were deleted.
int finish_sync(store::Connection& c, std::int64_t case_id, std::int64_t generation,
                const std::string& provider_name) {
    c.prepare(
         "DELETE FROM docket_entries WHERE case_id = ? AND seen_generation < ? AND "
         "linked_document_id IS NULL")
        .bind_all(case_id, generation)
        .run();
    // Read at once, because the count belongs to the latest statement and the updates below would
    // replace it.
    const int removed = c.changes();
    c.prepare(
         "UPDATE docket_mirrors SET last_synced_at = ?, provider_name = ?, "
         "refresh_status = 'complete', refresh_error = NULL, refresh_progress = NULL "
         "WHERE case_id = ?")
        .bind_all(store::now_iso(), provider_name, case_id)
        .run();
    // Counted after the delete, so the number matches the rows that are left, including linked
    // ones the provider no longer lists.
    c.prepare(
         "UPDATE cases SET last_docket_count = (SELECT count(*) FROM docket_entries WHERE "
         "case_id = ?) WHERE id = ?")
        .bind_all(case_id, case_id)
        .run();
    return removed;
}

// A delay of zero or less stores no earliest start; a positive one stores the time that many
// seconds from now. The case is optional, for jobs that belong to none.
std::int64_t queue_job(store::Connection& c, const std::string& kind,
                       std::optional<std::int64_t> case_id, const std::string& payload,
                       int priority, int delay_seconds, int max_attempts) {
    c.prepare(
         "INSERT INTO jobs (kind, case_id, payload, priority, max_attempts, not_before, "
         "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind_all(
            kind, case_id, payload, priority, max_attempts,
            delay_seconds > 0 ? std::optional(store::iso_from_now(delay_seconds)) : std::nullopt,
            store::now_iso())
        .run();
    return c.last_insert_id();
}

// Looks across all cases, so it suits kinds of which one open job is enough for the whole server.
bool job_open(store::Connection& c, const std::string& kind) {
    auto st = c.prepare("SELECT 1 FROM jobs WHERE kind = ? AND state IN ('queued', 'running')");
    st.bind(1, kind);
    return st.step();
}

std::vector<CaseRef> cases_with_index(store::Connection& c) {
    auto st = c.prepare(
        "SELECT id, nyscef_index_number, court FROM cases WHERE nyscef_index_number IS NOT NULL "
        "AND nyscef_index_number <> '' ORDER BY id");
    const store::Row r(st);
    std::vector<CaseRef> out;
    while (st.step()) {
        out.push_back({r.integer("id"), r.opt_text("nyscef_index_number"), r.opt_text("court")});
    }
    return out;
}

// Answers nothing when an acquisition of the entry is still in one of the open states. Ended ones
// do not count, so a failed acquisition can be started again and gets a new row, which then is the
// entry's latest.
std::optional<std::int64_t> start_acquisition(store::Connection& c, const DocketEntry& e,
                                              std::int64_t requested_by) {
    store::Transaction tx(c);
    auto open = c.prepare(
        "SELECT id FROM docket_acquisitions WHERE docket_entry_id = ? AND status IN ('queued', "
        "'fetching_metadata', 'ordering', 'downloading', 'storing', 'processing')");
    open.bind(1, e.id);
    if (open.step()) return std::nullopt;
    const auto now = store::now_iso();
    // The provider document id is copied from the entry, so acquired_documents can still pair it
    // with the document after a sync changes the entry.
    c.prepare(
         "INSERT INTO docket_acquisitions (case_id, docket_entry_id, provider_document_id, mode, "
         "status, progress, requested_by, created_at, updated_at) VALUES (?, ?, ?, ?, 'queued', "
         "?, ?, ?, ?)")
        .bind_all(e.case_id, e.id, e.provider_document_id, e.requires_order ? "order" : "download",
                  "Waiting for a worker.", requested_by, now, now)
        .run();
    // Taken before queue_job inserts its own row, after which the last insert id would be the
    // job's.
    const auto id = c.last_insert_id();
    // The job needs the acquisition's id and the acquisition needs the job's, hence insert, queue,
    // then update. Acquisition 12 gets the payload {"acquisition_id":12}, with priority 2, no
    // delay and max_attempts 8.
    const auto job = queue_job(c, kAcquireKind, e.case_id,
                               "{\"acquisition_id\":" + std::to_string(id) + "}", 2, 0, 8);
    c.prepare("UPDATE docket_acquisitions SET job_id = ? WHERE id = ?").bind_all(job, id).run();
    tx.commit();
    return id;
}

std::optional<Acquisition> acquisition(store::Connection& c, std::int64_t id) {
    auto st = c.prepare(
        "SELECT id, case_id, docket_entry_id, mode, status, order_id, document_id FROM "
        "docket_acquisitions WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    const store::Row r(st);
    return Acquisition{
        r.integer("id"),  r.integer("case_id"),   r.opt_integer("docket_entry_id"), r.text("mode"),
        r.text("status"), r.opt_text("order_id"), r.opt_integer("document_id")};
}

// Entering a stage clears the error of an earlier try, so a resumed acquisition does not show a
// stale message beside its new progress.
void set_acquisition_stage(store::Connection& c, std::int64_t id, const std::string& status,
                           const std::optional<std::string>& progress) {
    c.prepare(
         "UPDATE docket_acquisitions SET status = ?, progress = ?, error = NULL, updated_at = ? "
         "WHERE id = ?")
        .bind_all(status, progress, store::now_iso(), id)
        .run();
}

// The counterpart of the stage update: it stores the error and clears the progress. The status
// should be one outside the open list in start_acquisition, or the entry stays blocked for a new
// try.
void end_acquisition(store::Connection& c, std::int64_t id, const std::string& status,
                     const std::string& error) {
    c.prepare(
         "UPDATE docket_acquisitions SET status = ?, error = ?, progress = NULL, updated_at = ? "
         "WHERE id = ?")
        .bind_all(status, error, store::now_iso(), id)
        .run();
}

// Storing the order id also marks the row as purchased, so the order counts toward
// purchases_this_month even if the download later fails.
void set_acquisition_order(store::Connection& c, std::int64_t id, const std::string& order_id) {
    c.prepare("UPDATE docket_acquisitions SET order_id = ?, purchased = 1 WHERE id = ?")
        .bind_all(order_id, id)
        .run();
}

// The larger value wins, so the purchased mark can be raised but not taken back: a row already at
// 1 stays 1 when `purchased` is false.
void set_acquisition_document(store::Connection& c, std::int64_t id, std::int64_t document_id,
                              bool purchased) {
    c.prepare(
         "UPDATE docket_acquisitions SET document_id = ?, purchased = max(purchased, ?) "
         "WHERE id = ?")
        .bind_all(document_id, purchased ? 1 : 0, id)
        .run();
}

// Both writes share a transaction, so an acquisition is not left as acquired while its entry has
// no document. The link replaces any earlier one on the entry.
void complete_acquisition(store::Connection& c, std::int64_t id, std::int64_t entry_id,
                          std::int64_t document_id) {
    store::Transaction tx(c);
    c.prepare(
         "UPDATE docket_acquisitions SET status = 'acquired', progress = NULL, error = NULL, "
         "document_id = ?, updated_at = ? WHERE id = ?")
        .bind_all(document_id, store::now_iso(), id)
        .run();
    link_entry(c, entry_id, document_id, "acquired");
    tx.commit();
}

// Counts by when the acquisition was created, not when it was ordered, with months starting in
// UTC. One created on 31 January and ordered on 1 February counts for January.
std::int64_t purchases_this_month(store::Connection& c) {
    auto st = c.prepare(
        "SELECT count(*) FROM docket_acquisitions WHERE purchased = 1 AND created_at >= "
        "strftime('%Y-%m-01T00:00:00', 'now')");
    st.step();
    return st.get_int(0);
}

std::optional<DocumentProgress> document_progress(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare(
        "SELECT has_chunks, operational_state, extraction_summary FROM documents WHERE id = ?");
    st.bind(1, document_id);
    if (!st.step()) return std::nullopt;
    const store::Row r(st);
    DocumentProgress p;
    const auto state = r.text("operational_state");
    // "active" and "pending_runnable" mean work is still going on; any other state counts as
    // ended, including one added later.
    p.ended = state != "active" && state != "pending_runnable";
    // Chunks alone are not enough: a document still being processed may have some already, so it
    // is queryable only once it has ended. Ended without chunks is a failure, told by the
    // extraction summary if there is one.
    p.queryable = p.ended && r.flag("has_chunks");
    if (p.ended && !p.queryable) {
        p.failure = r.opt_text("extraction_summary").value_or("The document has no usable text.");
    }
    return p;
}

// Overwrites the present link without checking for one, so a caller that must not replace a link
// has to look first. The origin records how the link arose, such as "acquired" from
// complete_acquisition.
void link_entry(store::Connection& c, std::int64_t entry_id, std::int64_t document_id,
                const std::string& origin) {
    c.prepare(
         "UPDATE docket_entries SET linked_document_id = ?, link_origin = ?, updated_at = ? "
         "WHERE id = ?")
        .bind_all(document_id, origin, store::now_iso(), entry_id)
        .run();
}

void unlink_entry(store::Connection& c, std::int64_t entry_id) {
    c.prepare(
         "UPDATE docket_entries SET linked_document_id = NULL, link_origin = NULL, "
         "updated_at = ? WHERE id = ?")
        .bind_all(store::now_iso(), entry_id)
        .run();
}

// Adds a row for each decision and changes no earlier one. It does not touch the entry's link;
// that is a separate call.
void record_decision(store::Connection& c, const Decision& d) {
    c.prepare(
         "INSERT INTO docket_decisions (case_id, docket_entry_id, provider_entry_id, document_id, "
         "decision, candidate_key, tier, reason, decided_by, decided_at) VALUES (?, ?, ?, ?, ?, "
         "?, ?, ?, ?, ?)")
        .bind_all(d.case_id, d.docket_entry_id, d.provider_entry_id, d.document_id, d.decision,
                  d.candidate_key, d.tier, d.reason, d.decided_by, store::now_iso())
        .run();
}

// Leaves out dismissed, junk and superseded documents, so they cannot be offered as candidates. A
// confirmed type takes precedence over the detected one. A document without text is still listed,
// with no first page; otherwise that field holds at most the first 600 characters.
std::vector<CaseDocument> live_documents(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT d.id, d.filename, coalesce(d.confirmed_document_type, d.document_type) AS "
        "document_type, d.document_date, d.source, substr(t.text, 1, 600) AS first_page "
        "FROM documents d LEFT JOIN document_texts t ON t.document_id = d.id "
        "WHERE d.case_id = ? AND d.is_dismissed = 0 AND d.is_junk = 0 AND "
        "d.superseded_by IS NULL ORDER BY d.id");
    st.bind(1, case_id);
    const store::Row r(st);
    std::vector<CaseDocument> out;
    while (st.step()) {
        out.push_back({r.integer("id"), r.text("filename"), r.opt_text("document_type"),
                       r.opt_text("document_date"), r.text("source"), r.opt_text("first_page")});
    }
    return out;
}

std::vector<DocketEntry> document_entries(store::Connection& c, std::int64_t case_id) {
    return entries_where(c, "e.case_id = ? AND e.entry_kind = 'document'", case_id);
}

// Pairs use the provider's entry id and not the row id: finish_sync may delete an unlinked row,
// and if the entry returns, it can do so under another row id.
std::vector<std::pair<std::string, std::int64_t>> declined_pairs(store::Connection& c,
                                                                 std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT provider_entry_id, document_id FROM docket_decisions WHERE case_id = ? AND "
        "decision = 'declined'");
    st.bind(1, case_id);
    std::vector<std::pair<std::string, std::int64_t>> out;
    while (st.step()) out.emplace_back(st.get_text(0), st.get_int(1));
    return out;
}

// Takes effect only while `owner` still holds the lease; if another worker has the job by now,
// nothing changes. The attempt counted by claim_job is not given back, so each delayed retry uses
// one up.
void retry_job_later(store::Connection& c, std::int64_t job_id, const std::string& owner,
                     int seconds, const std::string& error) {
    c.prepare(
         "UPDATE jobs SET state = 'queued', lease_owner = NULL, lease_expires = NULL, "
         "not_before = ?, error = ? WHERE id = ? AND lease_owner = ?")
        .bind_all(store::iso_from_now(seconds), error, job_id, owner)
        .run();
}

// Only finished acquisitions with both ids present are listed, so callers can use each pair
// without testing for null.
std::vector<std::pair<std::string, std::int64_t>> acquired_documents(store::Connection& c,
                                                                     std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT provider_document_id, document_id FROM docket_acquisitions WHERE case_id = ? AND "
        "status = 'acquired' AND document_id IS NOT NULL AND provider_document_id IS NOT NULL");
    st.bind(1, case_id);
    std::vector<std::pair<std::string, std::int64_t>> out;
    while (st.step()) out.emplace_back(st.get_text(0), st.get_int(1));
    return out;
}

std::optional<std::int64_t> latest_acquisition_id(store::Connection& c, std::int64_t entry_id) {
    auto st = c.prepare("SELECT max(id) FROM docket_acquisitions WHERE docket_entry_id = ?");
    st.bind(1, entry_id);
    if (!st.step()) return std::nullopt;
    // max() without grouping yields one row even when nothing matches, with a null in it, so an
    // entry without acquisitions ends here and answers no value.
    return st.get_opt_int(0);
}

// The test for "queued" and the change to "running" are one statement, so of two workers claiming
// the same job one gets it and the other gets nothing. It checks the state alone, not the earliest
// start time, so the caller must pick a job that is due.
std::optional<pipeline::ClaimedJob> claim_job(store::Connection& c, std::int64_t job_id,
                                              const std::string& owner, int lease_seconds) {
    auto st = c.prepare(
        "UPDATE jobs SET state = 'running', lease_owner = ?, lease_expires = ?, "
        "attempts = attempts + 1, started_at = coalesce(started_at, ?), progress = NULL "
        "WHERE id = ? AND state = 'queued' "
        "RETURNING id, document_id, attempts, max_attempts, kind, case_id, payload");
    st.bind_all(owner, store::iso_from_now(lease_seconds), store::now_iso(), job_id);
    if (!st.step()) return std::nullopt;
    pipeline::ClaimedJob job;
    // The values are those after the update: a job claimed for the first time answers 1 attempt.
    // Its started_at keeps the time of that first claim on later ones.
    job.id = st.get_int(0);
    // Docket jobs are queued without a document, so 0 stands for none here, while the case id
    // stays optional.
    job.document_id = st.is_null(1) ? 0 : st.get_int(1);
    job.attempts = st.get_int(2);
    job.max_attempts = st.get_int(3);
    job.kind = st.get_text(4);
    job.case_id = st.get_opt_int(5);
    job.payload = st.get_text(6);
    return job;
}

}  // namespace merid::server::docket
