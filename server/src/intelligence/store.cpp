/*
 * Holds the SQL behind a case's intelligence: extraction bookkeeping, facts, job runs, analysis,
 * action items, briefings, snapshots and the change feed. String helpers define what counts as
 * live, extracted, failed and extractable, so the work list, the counts and the projections share
 * the same tests. Extraction state lives in two places, the has_intelligence flag on the document
 * and its row in document_extractions, and a document counts as read when both agree at the
 * current kExtractorVersion. Writers that touch several tables wrap the steps in a transaction,
 * and derived rows are rewritten when their content differs, so their timestamps tell when
 * something really changed.
 */
#include "intelligence/store.hpp"

#include "store/row.hpp"
#include "util/crypto.hpp"

namespace merid::server::intelligence {

namespace {

// A bare condition over the alias d, so a query that appends it must name the documents table d.
constexpr const char* kLive = "d.is_dismissed = 0 AND d.is_junk = 0 AND d.superseded_by IS NULL";

// The first non-null column wins: a confirmed type beats the stored one, which beats the
// classifier's. With no confirmed type, 'ebt' as document_type and 'unknown' as ai_doc_class, the
// result is 'ebt'.
std::string effective_type_sql() {
    return "coalesce(d.confirmed_document_type, d.document_type, d.ai_doc_class, 'unknown')";
}

// Read at the current version: its extraction row says so and processing has not since reset
// the document's intelligence flag.
std::string extracted_sql() {
    // The version is written into the text instead of bound, so the fragment adds no placeholder
    // and can be repeated in a query without shifting the caller's bind positions.
    return std::string(
               "(d.has_intelligence = 1 AND EXISTS (SELECT 1 FROM document_extractions x WHERE "
               "x.document_id = d.id AND x.state = 'extracted' AND x.extractor_version = '") +
           kExtractorVersion + "'))";
}

// Given up at this version: the attempts are used up. A row that failed under another extractor
// version does not match, so a version change makes the document eligible again.
std::string failed_sql() {
    return std::string(
               "EXISTS (SELECT 1 FROM document_extractions x WHERE x.document_id = d.id AND "
               "x.state = 'failed' AND x.extractor_version = '") +
           kExtractorVersion + "' AND x.attempts >= " + std::to_string(kExtractionAttempts) + ")";
}

// Text and passages under a type intelligence can stand on (an uncategorised document carries
// none).
std::string extractable_sql() {
    // 'unknown' is also the fallback of effective_type_sql, so a document with no type in its
    // three columns is excluded here as well.
    return "(d.text_extracted = 1 AND d.has_chunks = 1 AND " + effective_type_sql() +
           " NOT IN ('unclassified', 'unknown'))";
}

}  // namespace

// The extraction work list: live, extractable documents that are not being processed, not yet read
// at this version and not given up. A document that failed fewer than kExtractionAttempts times
// stays on the list, which is how it gets retried.
std::vector<std::int64_t> documents_to_extract(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT d.id FROM documents d WHERE d.case_id = ? AND " +
                        std::string(kLive) + " AND " + extractable_sql() + " " +
                        "AND d.operational_state NOT IN ('active', 'pending_runnable') AND NOT " +
                        extracted_sql() + " AND NOT " + failed_sql() + " ORDER BY d.id");
    st.bind(1, case_id);
    std::vector<std::int64_t> out;
    while (st.step()) out.push_back(st.get_int(0));
    return out;
}

// The inner join on document_texts means nullopt covers both an unknown id and a document without
// stored text. Liveness is not tested here; documents_to_extract does that when it picks the ids.
std::optional<SourceDocument> load_source(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare("SELECT d.id, d.case_id, " + effective_type_sql() +
                        " AS document_type, d.filename, d.document_date, d.created_at, t.text "
                        "FROM documents d JOIN document_texts t ON t.document_id = d.id "
                        "WHERE d.id = ?");
    st.bind(1, document_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    SourceDocument doc;
    doc.id = row.integer("id");
    doc.case_id = row.integer("case_id");
    doc.document_type = row.text("document_type");
    doc.filename = row.text("filename");
    doc.document_date = row.opt_text("document_date").value_or("");
    doc.created_at = row.text("created_at");
    doc.text = row.text("text");
    // Passages come in chunk order with their character ranges; a document without chunks yields
    // an empty list, not a failure.
    auto p = c.prepare(
        "SELECT id, chunk_index, page, char_start, char_end FROM chunks WHERE document_id = ? "
        "ORDER BY chunk_index");
    p.bind(1, document_id);
    while (p.step()) {
        doc.passages.push_back({p.get_int(0), static_cast<int>(p.get_int(1)),
                                static_cast<int>(p.get_int(2)), p.get_int(3), p.get_int(4)});
    }
    return doc;
}

// Replaces the document's facts as a whole. The delete, the inserts, the extraction row and the
// flag commit together, so a reader does not find new facts beside an old state. An empty list is
// a valid result: it is recorded as extracted with fact_count 0, and the document leaves the work
// list.
void store_facts(store::Connection& c, const SourceDocument& doc, const std::vector<Fact>& facts) {
    store::Transaction tx(c);
    const auto now = store::now_iso();
    c.prepare("DELETE FROM case_facts WHERE document_id = ?").bind_all(doc.id).run();
    for (const auto& f : facts) {
        // OR IGNORE skips a fact that collides with a uniqueness constraint, so one duplicate does
        // not abort the whole set.
        c.prepare(
             "INSERT OR IGNORE INTO case_facts (case_id, document_id, fact_key, value, "
             "normalized_value, chunk_id, chunk_index, page, char_start, char_end, quote, method, "
             "confidence, extractor_version, created_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind_all(doc.case_id, doc.id, f.key, f.value, f.normalized, f.chunk_id, f.chunk_index,
                      f.page, f.char_start, f.char_end, f.quote, f.method, f.confidence,
                      std::string(kExtractorVersion), now)
            .run();
    }
    // There is one extraction row per document, hence the upsert. Setting attempts back to 0 and
    // clearing the error wipes earlier failures, so a later failure starts counting from 1.
    c.prepare(
         "INSERT INTO document_extractions (document_id, case_id, extractor_version, state, "
         "fact_count, attempts, error, updated_at) VALUES (?, ?, ?, 'extracted', ?, 0, NULL, ?) "
         "ON CONFLICT(document_id) DO UPDATE SET extractor_version = excluded.extractor_version, "
         "state = 'extracted', fact_count = excluded.fact_count, attempts = 0, error = NULL, "
         "updated_at = excluded.updated_at")
        .bind_all(doc.id, doc.case_id, std::string(kExtractorVersion),
                  static_cast<std::int64_t>(facts.size()), now)
        .run();
    // extracted_sql wants the flag as well as the row, so without this update the document would
    // be offered for extraction again.
    c.prepare("UPDATE documents SET has_intelligence = 1 WHERE id = ?").bind_all(doc.id).run();
    tx.commit();
}

// Clears the flag where no successful extraction at the current version backs it, as after a
// change of kExtractorVersion, and returns how many documents were reset. The old facts stay
// readable until store_facts replaces them.
int reset_outdated_intelligence(store::Connection& c) {
    c.prepare(
         "UPDATE documents SET has_intelligence = 0 WHERE has_intelligence = 1 AND NOT EXISTS "
         "(SELECT 1 FROM document_extractions x WHERE x.document_id = documents.id AND "
         "x.state = 'extracted' AND x.extractor_version = ?)")
        .bind_all(std::string(kExtractorVersion))
        .run();
    return c.changes();
}

// Removing the extraction row also forgets the failed attempts, so the document starts afresh. The
// flag is left alone, yet without the row extracted_sql is false. No transaction is opened here,
// so a caller that needs both deletes to land together must hold one.
void clear_document_facts(store::Connection& c, std::int64_t document_id) {
    c.prepare("DELETE FROM case_facts WHERE document_id = ?").bind_all(document_id).run();
    c.prepare("DELETE FROM document_extractions WHERE document_id = ?").bind_all(document_id).run();
}

// Counts consecutive failures at one version, which failed_sql compares with kExtractionAttempts.
// Facts from an earlier successful read are not touched.
void record_extraction_failure(store::Connection& c, std::int64_t document_id, std::int64_t case_id,
                               const std::string& error) {
    // In the DO UPDATE, unqualified columns mean the row as it was before the update, so the CASE
    // still sees the old state and version. A row failed with attempts 2 at the same version
    // becomes 3; one that was extracted, or failed under another version, becomes 1.
    c.prepare(
         "INSERT INTO document_extractions (document_id, case_id, extractor_version, state, "
         "attempts, error, updated_at) VALUES (?, ?, ?, 'failed', 1, ?, ?) "
         "ON CONFLICT(document_id) DO UPDATE SET state = 'failed', error = excluded.error, "
         "attempts = CASE WHEN extractor_version = excluded.extractor_version AND "
         "state = 'failed' THEN attempts + 1 ELSE 1 END, "
         "extractor_version = excluded.extractor_version, updated_at = excluded.updated_at")
        .bind_all(document_id, case_id, std::string(kExtractorVersion), error, store::now_iso())
        .run();
}

// Looks at the queue, not at the documents' operational_state, so a document job that is queued
// but not started already counts.
bool case_processing(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT 1 FROM jobs WHERE case_id = ? AND kind = 'document.process' AND "
        "state IN ('queued', 'running') LIMIT 1");
    st.bind(1, case_id);
    return st.step();
}

// Computes the counts in one pass by summing conditions that are 1 or 0. The coalesce is needed
// because a sum over no rows is NULL, so a case without live documents reports zeros. Pending
// means in processing, or extractable but not yet read at this version. NOT binds more loosely
// than IN in SQLite, so "NOT " before the processing test negates the whole test.
CaseCounts case_counts(store::Connection& c, std::int64_t case_id) {
    const std::string extractable = extractable_sql();
    const std::string processing = "d.operational_state IN ('active', 'pending_runnable')";
    auto st = c.prepare(
        "SELECT count(*) AS total, "
        "coalesce(sum(d.text_extracted), 0) AS with_text, "
        "coalesce(sum(" +
        extractable +
        "), 0) AS extractable, "
        "coalesce(sum(" +
        extracted_sql() +
        "), 0) AS extracted, "
        "coalesce(sum(" +
        processing + " OR (" + extractable + " AND NOT " + extracted_sql() +
        ")), 0) AS pending, "
        "coalesce(sum(NOT " +
        processing + " AND " + extractable + " AND NOT " + extracted_sql() + " AND " +
        failed_sql() +
        "), 0) AS failed "
        "FROM documents d WHERE d.case_id = ? AND " +
        kLive);
    st.bind(1, case_id);
    // An aggregate without GROUP BY yields exactly one row even when no document matches, so the
    // result of the step needs no check.
    st.step();
    const store::Row row(st);
    CaseCounts n;
    n.total_docs = row.integer("total");
    n.docs_with_text = row.integer("with_text");
    n.extractable_docs = row.integer("extractable");
    n.extracted_docs = row.integer("extracted");
    n.pending_docs = row.integer("pending");
    n.failed_pending_docs = row.integer("failed");
    // The failed condition is the second half of the pending one narrowed further, so failed
    // documents are a subset and the difference cannot go below zero. With 5 pending and 2 failed,
    // 3 can still be retried.
    n.retryable_pending_docs = n.pending_docs - n.failed_pending_docs;
    return n;
}

// Joins the documents so that dismissing, junking or superseding one hides its facts without
// deleting them. Facts come by document, then by position in the text, with the key settling ties
// at the same start.
std::vector<Fact> case_facts(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT f.fact_key, f.value, f.normalized_value, f.document_id, f.chunk_id, "
        "f.chunk_index, f.page, f.char_start, f.char_end, f.quote, f.method, f.confidence "
        "FROM case_facts f JOIN documents d ON d.id = f.document_id WHERE f.case_id = ? AND " +
        std::string(kLive) + " ORDER BY f.document_id, f.char_start, f.fact_key");
    st.bind(1, case_id);
    std::vector<Fact> out;
    while (st.step()) {
        const store::Row row(st);
        Fact f;
        f.key = row.text("fact_key");
        f.value = row.text("value");
        f.normalized = row.text("normalized_value");
        f.document_id = row.integer("document_id");
        // A NULL chunk_id becomes 0, so 0 here means that no chunk is linked.
        f.chunk_id = row.opt_integer("chunk_id").value_or(0);
        f.chunk_index = static_cast<int>(row.integer("chunk_index"));
        f.page = static_cast<int>(row.integer("page"));
        f.char_start = row.integer("char_start");
        f.char_end = row.integer("char_end");
        f.quote = row.text("quote");
        f.method = row.text("method");
        f.confidence = row.opt_real("confidence").value_or(0);
        out.push_back(std::move(f));
    }
    return out;
}

// The type given is the effective one, so confirming a different type changes this list even
// though no document was added. Ordering by id keeps the sequence the same for the same documents.
std::vector<DocumentRef> live_documents(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT d.id, d.filename, " + effective_type_sql() +
                        " AS document_type, d.document_date, d.created_at FROM documents d "
                        "WHERE d.case_id = ? AND " +
                        kLive + " ORDER BY d.id");
    st.bind(1, case_id);
    std::vector<DocumentRef> out;
    while (st.step()) {
        const store::Row row(st);
        out.push_back({row.integer("id"), row.text("filename"), row.text("document_type"),
                       row.opt_text("document_date").value_or(""), row.text("created_at")});
    }
    return out;
}

namespace {

// The statement must already stand on a row selected through kRunColumns, since the columns are
// read by name. A job whose payload has no workflow_id gives an empty string.
CaseRun read_run(const store::Statement& st) {
    const store::Row row(st);
    return {row.integer("id"), row.opt_text("workflow_id").value_or(""), row.text("state"),
            row.opt_text("error")};
}

// Stops before the WHERE, with a trailing space, so that each caller can append its own condition
// and ordering.
constexpr const char* kRunColumns =
    "SELECT id, json_extract(payload, '$.workflow_id') AS workflow_id, state, error FROM jobs ";

}  // namespace

// Keeps one open run per case and kind: if one is queued or running, it is returned with false and
// nothing is written. Otherwise a job is inserted under a fresh workflow id and returned with
// true. The look-up and the insert share a transaction.
QueuedRun queue_case_run(store::Connection& c, const std::string& kind, std::int64_t case_id,
                         int priority, std::int64_t requested_by) {
    store::Transaction tx(c);
    {
        // The surrounding block ends this statement's lifetime before the insert and the commit.
        auto open = c.prepare(std::string(kRunColumns) +
                              "WHERE case_id = ? AND kind = ? AND state IN ('queued', 'running') "
                              "ORDER BY id LIMIT 1");
        open.bind_all(case_id, kind);
        if (open.step()) return {read_run(open), false};
    }
    const auto workflow_id = util::uuid_v4();
    c.prepare(
         "INSERT INTO jobs (kind, case_id, payload, created_at, priority, max_attempts) "
         "VALUES (?, ?, json_object('workflow_id', ?, 'requested_by', ?), ?, ?, 5)")
        .bind_all(kind, case_id, workflow_id, requested_by, store::now_iso(), priority)
        .run();
    // Must be read before any other insert on this connection, since it reports the latest one.
    const auto id = c.last_insert_id();
    tx.commit();
    return {{id, workflow_id, "queued", std::nullopt}, true};
}

// A workflow id is looked up first, within the case but across both run kinds, so the given kind
// does not narrow that search. If there is no id, or it matches nothing, the result is the newest
// run of the given kind, whatever its state.
std::optional<CaseRun> find_case_run(store::Connection& c, std::int64_t case_id,
                                     const std::string& kind,
                                     const std::optional<std::string>& workflow_id) {
    if (workflow_id) {
        auto st = c.prepare(std::string(kRunColumns) +
                            "WHERE case_id = ? AND kind IN ('case.extract', 'case.brief') AND "
                            "json_extract(payload, '$.workflow_id') = ? LIMIT 1");
        st.bind_all(case_id, *workflow_id);
        if (st.step()) return read_run(st);
    }
    auto st = c.prepare(std::string(kRunColumns) +
                        "WHERE case_id = ? AND kind = ? ORDER BY id DESC LIMIT 1");
    st.bind_all(case_id, kind);
    if (st.step()) return read_run(st);
    return std::nullopt;
}

std::optional<std::string> read_analysis(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT analysis_json FROM labor_law_analyses WHERE case_id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

// Returns true when the analysis was inserted or replaced. With an equal digest, the WHERE on the
// upsert turns it into a no-op: the stored text and built_at stay as they were, and the result is
// false.
bool write_analysis(store::Connection& c, std::int64_t case_id, const std::string& json_text,
                    const std::string& digest) {
    c.prepare(
         "INSERT INTO labor_law_analyses (case_id, analysis_json, input_digest, built_at) "
         "VALUES (?, ?, ?, ?) ON CONFLICT(case_id) DO UPDATE SET "
         "analysis_json = excluded.analysis_json, input_digest = excluded.input_digest, "
         "built_at = excluded.built_at WHERE input_digest <> excluded.input_digest")
        .bind_all(case_id, json_text, digest, store::now_iso())
        .run();
    return c.changes() > 0;
}

// An unknown case gives a default CaseFacts, not an error. Nullable columns turn into empty
// strings, so a caller cannot tell a missing value from an empty one.
CaseFacts case_record(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT case_caption, county, court, case_stage, next_appearance, trial_date, "
        "accident_date, claimant_name, operating_entity, nyscef_index_number FROM cases "
        "WHERE id = ?");
    st.bind(1, case_id);
    CaseFacts f;
    if (!st.step()) return f;
    const store::Row row(st);
    f.caption = row.text("case_caption");
    f.county = row.opt_text("county").value_or("");
    f.court = row.opt_text("court").value_or("");
    f.case_stage = row.opt_text("case_stage").value_or("");
    f.next_appearance = row.opt_text("next_appearance").value_or("");
    f.trial_date = row.opt_text("trial_date").value_or("");
    f.accident_date = row.opt_text("accident_date").value_or("");
    f.claimant_name = row.opt_text("claimant_name").value_or("");
    f.operating_entity = row.opt_text("operating_entity").value_or("");
    f.index_number = row.opt_text("nyscef_index_number").value_or("");
    return f;
}

// The list is the complete set of rules that hold now. With A and B open and B and C passed in, A
// is completed, B is kept and C is added. An empty list completes all open rule items of the case.
// Items without a rule_key are not touched.
void sync_action_items(store::Connection& c, std::int64_t case_id,
                       const std::vector<RuleItem>& items) {
    store::Transaction tx(c);
    const auto now = store::now_iso();
    std::string keys = "[]";
    {
        // One JSON array carries any number of keys through a single placeholder; json_each
        // unpacks it in the closing update.
        boost::json::array a;
        for (const auto& i : items) a.emplace_back(i.rule_key);
        keys = boost::json::serialize(a);
    }
    for (const auto& i : items) {
        // The WHERE after the conflict target matches a unique index limited to rows that have a
        // rule_key. The last WHERE skips unchanged items, so updated_at moves on a real change,
        // which projections relies on. IS NOT is used because a plain <> against a NULL deadline
        // would yield NULL and miss the change. An item completed earlier is reopened when its
        // rule holds again.
        c.prepare(
             "INSERT INTO action_items (case_id, action, deadline, priority, status, rule_key, "
             "updated_at) VALUES (?1, ?2, ?3, ?4, 'open', ?5, ?6) "
             "ON CONFLICT(case_id, rule_key) WHERE rule_key IS NOT NULL DO UPDATE SET "
             "action = excluded.action, deadline = excluded.deadline, "
             "priority = excluded.priority, status = 'open', updated_at = excluded.updated_at "
             "WHERE action_items.action IS NOT excluded.action OR "
             "action_items.deadline IS NOT excluded.deadline OR "
             "action_items.priority IS NOT excluded.priority OR action_items.status <> 'open'")
            .bind_all(case_id, i.action, i.deadline, i.priority, i.rule_key, now)
            .run();
    }
    // Items already completed are left out, so their updated_at keeps the time they were first
    // closed.
    c.prepare(
         "UPDATE action_items SET status = 'completed', updated_at = ? WHERE case_id = ? AND "
         "rule_key IS NOT NULL AND status <> 'completed' AND rule_key NOT IN "
         "(SELECT value FROM json_each(?))")
        .bind_all(now, case_id, keys)
        .run();
    tx.commit();
}

// Adds a row and keeps the older briefings. The briefing and its event are written in one
// transaction with the same timestamp.
void insert_briefing(store::Connection& c, std::int64_t case_id, const std::string& text,
                     const std::string& citations_json, const std::string& digest) {
    store::Transaction tx(c);
    const auto now = store::now_iso();
    c.prepare(
         "INSERT INTO case_briefings (case_id, briefing_text, generated_at, citations_json, "
         "input_digest) VALUES (?, ?, ?, ?, ?)")
        .bind_all(case_id, text, now, citations_json, digest)
        .run();
    // Taken before add_case_event, whose own insert would replace the last insert id.
    const auto id = c.last_insert_id();
    add_case_event(c, case_id, "briefing_generated", std::to_string(id), "Case briefing generated",
                   now);
    tx.commit();
}

bool has_briefing(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT 1 FROM case_briefings WHERE case_id = ? LIMIT 1");
    st.bind(1, case_id);
    return st.step();
}

// The full history, newest first, superseded snapshots included. Optional fields stay unset when
// NULL, so an empty stale_at means the snapshot has not been stamped, and an empty
// superseded_by_id marks the current one.
std::vector<SnapshotRow> snapshots_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, case_id, snapshot_version, snapshot_json, snapshot_digest, record_manifest, "
        "sealed_by, created_at, review_state, review_note, reviewed_at, stale_at, stale_reason, "
        "superseded_by_id FROM application_snapshots WHERE case_id = ? ORDER BY id DESC");
    st.bind(1, case_id);
    std::vector<SnapshotRow> out;
    while (st.step()) {
        const store::Row row(st);
        SnapshotRow s;
        s.id = row.integer("id");
        s.case_id = row.integer("case_id");
        s.version = row.integer("snapshot_version");
        s.snapshot_json = row.text("snapshot_json");
        s.digest = row.text("snapshot_digest");
        s.record_manifest = row.text("record_manifest");
        s.sealed_by = row.text("sealed_by");
        s.created_at = row.text("created_at");
        s.review_state = row.text("review_state");
        s.review_note = row.opt_text("review_note");
        s.reviewed_at = row.opt_text("reviewed_at");
        s.stale_at = row.opt_text("stale_at");
        s.stale_reason = row.opt_text("stale_reason");
        s.superseded_by_id = row.opt_integer("superseded_by_id");
        out.push_back(std::move(s));
    }
    return out;
}

// Appends to a chain in which the current snapshot is the one with no superseded_by_id. If the
// current one is id 7 at version 2, sealing new content as id 9 stores version 3 and points 7 at
// 9. The first snapshot of a case gets version 1. Returns false, with nothing written, when
// neither content nor manifest changed.
bool seal_snapshot(store::Connection& c, std::int64_t case_id, const std::string& json_text,
                   const std::string& digest, const std::string& manifest,
                   const std::string& sealed_by) {
    store::Transaction tx(c);
    std::optional<std::int64_t> current;
    std::int64_t version = 0;
    {
        auto st = c.prepare(
            "SELECT id, snapshot_version, snapshot_digest, record_manifest FROM "
            "application_snapshots WHERE case_id = ? AND superseded_by_id IS NULL "
            "ORDER BY id DESC LIMIT 1");
        st.bind(1, case_id);
        if (st.step()) {
            // Both are compared, because the documents can change while the sealed content stays
            // the same; that still calls for a new version with the new manifest.
            if (st.get_text(2) == digest && st.get_text(3) == manifest) return false;
            current = st.get_int(0);
            version = st.get_int(1);
        }
    }
    const auto now = store::now_iso();
    c.prepare(
         "INSERT INTO application_snapshots (case_id, snapshot_version, snapshot_json, "
         "snapshot_digest, record_manifest, sealed_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind_all(case_id, version + 1, json_text, digest, manifest, sealed_by, now)
        .run();
    const auto id = c.last_insert_id();
    // The old row can be linked only once the new id exists. Until then two rows have no
    // successor, which is why insert and update belong to one transaction.
    if (current) {
        c.prepare("UPDATE application_snapshots SET superseded_by_id = ? WHERE id = ?")
            .bind_all(id, *current)
            .run();
    }
    add_case_event(c, case_id, "snapshot_created", std::to_string(id),
                   "Application snapshot v" + std::to_string(version + 1) + " sealed", now);
    tx.commit();
    return true;
}

// The first stamp stands: a snapshot that already has stale_at keeps its time and reason, and a
// repeated call changes nothing. An approval lapses into 'approval_expired_or_stale', while other
// review states are kept.
void stamp_stale(store::Connection& c, std::int64_t snapshot_id, const std::string& at,
                 const std::string& reason) {
    store::Transaction tx(c);
    c.prepare(
         "UPDATE application_snapshots SET stale_at = ?, stale_reason = ?, "
         "review_state = CASE WHEN review_state = 'approved' THEN 'approval_expired_or_stale' "
         "ELSE review_state END WHERE id = ? AND stale_at IS NULL")
        .bind_all(at, reason, snapshot_id)
        .run();
    // The event is tied to the update having hit a row, so repeated staleness checks do not fill
    // the change feed with duplicates.
    if (c.changes() > 0) {
        auto st =
            c.prepare("SELECT case_id, snapshot_version FROM application_snapshots WHERE id = ?");
        st.bind(1, snapshot_id);
        st.step();
        add_case_event(
            c, st.get_int(0), "snapshot_stale", std::to_string(snapshot_id),
            "Application snapshot v" + std::to_string(st.get_int(1)) + " stale: " + reason, at);
    }
    tx.commit();
}

// Matching the case as well as the id means a snapshot of another case is not changed, and the
// result is then false. A new decision overwrites the previous one with its note, reviewer and
// time. The decision text is stored as given, so the caller has to restrict its values.
bool review_snapshot(store::Connection& c, std::int64_t case_id, std::int64_t snapshot_id,
                     const std::string& decision, const std::optional<std::string>& note,
                     std::int64_t by_user) {
    c.prepare(
         "UPDATE application_snapshots SET review_state = ?, review_note = ?, reviewed_by = ?, "
         "reviewed_at = ? WHERE id = ? AND case_id = ?")
        .bind_all(decision, note, by_user, store::now_iso(), snapshot_id, case_id)
        .run();
    return c.changes() > 0;
}

// Junk documents are left out, but dismissed and superseded ones still appear, since adding them
// was a change. ref_id means different things by event type, so it is cast to a document or
// snapshot id only for the types that hold one; a briefing's id is exposed in neither column. Rows
// with equal times are ordered by kind, then by newest id.
std::vector<ChangeRow> recent_changes(store::Connection& c, std::int64_t case_id, int limit) {
    // Documents come from the documents themselves; snapshot and classification changes and
    // briefings from the case's events.
    auto st = c.prepare(
        "SELECT kind, at, label, document_id, snapshot_id FROM ("
        "SELECT 'document_added' AS kind, d.created_at AS at, d.filename AS label, "
        "d.id AS document_id, NULL AS snapshot_id, d.id AS tiebreak FROM documents d "
        "WHERE d.case_id = ?1 AND d.is_junk = 0 "
        "UNION ALL SELECT CASE e.event_type WHEN 'document_reclassified' THEN "
        "'classification_promoted' ELSE e.event_type END, e.at, e.label, "
        "CASE WHEN e.event_type = 'document_reclassified' THEN CAST(e.ref_id AS INTEGER) END, "
        "CASE WHEN e.event_type IN ('snapshot_created', 'snapshot_stale') THEN "
        "CAST(e.ref_id AS INTEGER) END, e.id FROM case_events e WHERE e.case_id = ?1 AND "
        "e.event_type IN ('snapshot_created', 'snapshot_stale', 'document_reclassified', "
        "'briefing_generated', 'workflow_completed')) ORDER BY at DESC, kind, tiebreak DESC "
        "LIMIT ?2");
    st.bind_all(case_id, limit);
    std::vector<ChangeRow> out;
    while (st.step()) {
        const store::Row row(st);
        out.push_back({row.text("kind"), row.text("at"), row.text("label"),
                       row.opt_integer("document_id"), row.opt_integer("snapshot_id")});
    }
    return out;
}

// Opens no transaction of its own, so it can run inside the caller's, and the event is then kept
// or dropped with the change it describes. The time is passed in so that both carry the same
// stamp.
void add_case_event(store::Connection& c, std::int64_t case_id, const std::string& type,
                    const std::optional<std::string>& ref_id, const std::string& label,
                    const std::string& at) {
    c.prepare(
         "INSERT INTO case_events (case_id, event_type, ref_id, label, at) VALUES (?, ?, ?, ?, ?)")
        .bind_all(case_id, type, ref_id, label, at)
        .run();
}

// Returns five rows, each with a row count, the time it was built and the time of the newest
// material, so a reader can see whether it lags behind. Times are compared as text, which relies
// on one sortable format.
std::vector<Projection> projections(store::Connection& c, std::int64_t case_id) {
    // A projection is built by the case's last finished run, or when its own rows last changed;
    // the material is the newest document or text of the case.
    const std::string run =
        "(SELECT max(finished_at) FROM jobs WHERE case_id = ?1 AND kind IN ('case.extract', "
        "'case.brief') AND +state = 'complete')";  // by the case's jobs, not every finished one
    // SQLite's two-argument max returns NULL if either side is NULL, so both sides fall back to an
    // empty string, which sorts below any time. Counting the finished run matters because
    // write_analysis and sync_action_items leave their timestamps alone when nothing changed.
    const auto built = [&](const std::string& own) {
        return "(SELECT max(coalesce(" + own + ", ''), coalesce(" + run + ", '')))";
    };
    // The inner max calls aggregate over the documents and the outer one picks the later of two
    // values. The left join keeps documents without text. With no live document the first value is
    // NULL, and so is the result.
    const std::string material =
        "(SELECT max(max(d.created_at), coalesce(max(t.extracted_at), '')) FROM documents d "
        "LEFT JOIN document_texts t ON t.document_id = d.id WHERE d.case_id = ?1 AND " +
        std::string(kLive) + ")";
    // Matches effective types that begin with ebt, so a confirmed type moves a document into or
    // out of the deposition rows.
    const std::string ebt = effective_type_sql() + " LIKE 'ebt%'";
    const std::string deposition_material =
        "(SELECT max(max(d.created_at), coalesce(max(t.extracted_at), '')) FROM documents d "
        "LEFT JOIN document_texts t ON t.document_id = d.id WHERE d.case_id = ?1 AND " +
        std::string(kLive) + " AND " + ebt + ")";
    // A UNION takes its column names from the first SELECT, so the later arms must keep the order
    // name, rows, built, latest. The briefing arm uses its own generated_at alone, so a finished
    // run does not make an old briefing look newer. All arms reuse ?1, hence the single bind.
    auto st = c.prepare(
        "SELECT 'case_facts' AS name, (SELECT count(*) FROM case_facts WHERE case_id = ?1) AS "
        "rows, " +
        built("(SELECT max(updated_at) FROM document_extractions WHERE case_id = ?1)") +
        " AS built, " + material +
        " AS latest "
        "UNION ALL SELECT 'labor_law_analysis', (SELECT count(*) FROM labor_law_analyses WHERE "
        "case_id = ?1), " +
        built("(SELECT built_at FROM labor_law_analyses WHERE case_id = ?1)") + ", " + material +
        " UNION ALL SELECT 'deposition_intelligence', (SELECT count(*) FROM case_facts f JOIN "
        "documents d ON d.id = f.document_id WHERE f.case_id = ?1 AND " +
        ebt + "), " +
        built("(SELECT max(x.updated_at) FROM document_extractions x JOIN documents d ON "
              "d.id = x.document_id WHERE x.case_id = ?1 AND " +
              ebt + ")") +
        ", " + deposition_material +
        " UNION ALL SELECT 'case_briefing', (SELECT count(*) FROM case_briefings WHERE "
        "case_id = ?1), (SELECT max(generated_at) FROM case_briefings WHERE case_id = ?1), " +
        material +
        " UNION ALL SELECT 'action_items', (SELECT count(*) FROM action_items WHERE case_id = "
        "?1), " +
        built("(SELECT max(updated_at) FROM action_items WHERE case_id = ?1)") + ", " + material);
    st.bind(1, case_id);
    std::vector<Projection> out;
    while (st.step()) {
        const store::Row row(st);
        auto b = row.opt_text("built");
        // An empty string is what built yields when neither its own rows nor a finished run has a
        // time; it is turned into no value so that callers see "not built".
        if (b && b->empty()) b.reset();
        auto l = row.opt_text("latest");
        if (l && l->empty()) l.reset();
        out.push_back({row.text("name"), row.integer("rows"), b, l});
    }
    return out;
}

}  // namespace merid::server::intelligence
