#pragma once
// All SQL of case intelligence: facts and the extraction state of documents, the case runs
// (`case.extract`, `case.brief`), the analysis, briefings, rule-made action items, sealed
// snapshots and what the pulse reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "intelligence/fact.hpp"
#include "store/database.hpp"

namespace merid::server::intelligence {

inline constexpr const char* kCaseExtractKind = "case.extract";
inline constexpr const char* kCaseBriefKind = "case.brief";
inline constexpr int kExtractionAttempts = 3;

// Live documents of the case not yet read at the extractor version whose text and passages are
// there and whose reading did not fail for good, in id order.
std::vector<std::int64_t> documents_to_extract(store::Connection& c, std::int64_t case_id);

// The document's text, passages and effective type; nothing when it has no text.
std::optional<SourceDocument> load_source(store::Connection& c, std::int64_t document_id);

// Replaces the document's facts with `facts` and marks it read at the extractor version, in one
// transaction.
void store_facts(store::Connection& c, const SourceDocument& doc, const std::vector<Fact>& facts);

// Clears the intelligence flag of documents last read by other rules than the current ones, so
// the flag means "read at the current extractor version"; returns how many. Run at start.
int reset_outdated_intelligence(store::Connection& c);

// Removes what was read from the document (its type changed, so it is read again).
void clear_document_facts(store::Connection& c, std::int64_t document_id);

// Counts a failed reading of the document; at the attempt limit it has failed for good.
void record_extraction_failure(store::Connection& c, std::int64_t document_id, std::int64_t case_id,
                               const std::string& error);

// True while a document of the case is still being processed (queued or running).
bool case_processing(store::Connection& c, std::int64_t case_id);

struct CaseCounts {
    std::int64_t total_docs = 0, docs_with_text = 0, extractable_docs = 0, extracted_docs = 0;
    std::int64_t pending_docs = 0, retryable_pending_docs = 0, failed_pending_docs = 0;
};
CaseCounts case_counts(store::Connection& c, std::int64_t case_id);

// Facts of the case's live documents, by document then place.
std::vector<Fact> case_facts(store::Connection& c, std::int64_t case_id);

struct DocumentRef {
    std::int64_t id = 0;
    std::string filename, document_type, document_date, created_at;
};
// The case's live documents, by id.
std::vector<DocumentRef> live_documents(store::Connection& c, std::int64_t case_id);

// A case run as the status reader sees it.
struct CaseRun {
    std::int64_t job_id = 0;
    std::string workflow_id;
    std::string state;  // queued | running | complete | failed | cancelled
    std::optional<std::string> error;
};
struct QueuedRun {
    CaseRun run;
    bool created = false;  // false: one was already queued or running
};
// Queues a run of `kind` for the case unless one is queued or running (then that one);
// `requested_by` is the user whose model provider it may use (0: none).
QueuedRun queue_case_run(store::Connection& c, const std::string& kind, std::int64_t case_id,
                         int priority, std::int64_t requested_by = 0);
// The run of the case with this workflow id, else its latest run of `kind`.
std::optional<CaseRun> find_case_run(store::Connection& c, std::int64_t case_id,
                                     const std::string& kind,
                                     const std::optional<std::string>& workflow_id);

// The analysis JSON text, when one was built.
std::optional<std::string> read_analysis(store::Connection& c, std::int64_t case_id);
// Stores the analysis unless the stored one has the same digest; true when it changed.
bool write_analysis(store::Connection& c, std::int64_t case_id, const std::string& json_text,
                    const std::string& digest);

struct CaseFacts {
    std::string caption, county, court, case_stage, next_appearance, trial_date, accident_date;
    std::string claimant_name, operating_entity, index_number;
};
CaseFacts case_record(store::Connection& c, std::int64_t case_id);

struct RuleItem {
    std::string rule_key, action, priority;
    std::optional<std::string> deadline;
};
// Writes the rule-made items by key: new ones open, existing ones updated (reopened when they
// had been cleared), and rule items no longer produced marked `completed`.
void sync_action_items(store::Connection& c, std::int64_t case_id,
                       const std::vector<RuleItem>& items);

// Adds a briefing and its activity event.
void insert_briefing(store::Connection& c, std::int64_t case_id, const std::string& text,
                     const std::string& citations_json, const std::string& digest);
bool has_briefing(store::Connection& c, std::int64_t case_id);

struct SnapshotRow {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::int64_t version = 0;
    std::string snapshot_json, digest, record_manifest, sealed_by, created_at, review_state;
    std::optional<std::string> review_note, reviewed_at, stale_at, stale_reason;
    std::optional<std::int64_t> superseded_by_id;
};
// The case's snapshots, newest first.
std::vector<SnapshotRow> snapshots_of(store::Connection& c, std::int64_t case_id);
// Seals a new snapshot unless the current one has the same digest; the current one is then
// superseded. True when one was sealed.
bool seal_snapshot(store::Connection& c, std::int64_t case_id, const std::string& json_text,
                   const std::string& digest, const std::string& manifest,
                   const std::string& sealed_by);
// Stamps the current snapshot stale (once) and turns an approval into an expired one.
void stamp_stale(store::Connection& c, std::int64_t snapshot_id, const std::string& at,
                 const std::string& reason);
// Records a review decision on the case's snapshot; false when it does not exist.
bool review_snapshot(store::Connection& c, std::int64_t case_id, std::int64_t snapshot_id,
                     const std::string& decision, const std::optional<std::string>& note,
                     std::int64_t by_user);

// A change of the case as the pulse lists it.
struct ChangeRow {
    std::string kind, at, label;
    std::optional<std::int64_t> document_id, snapshot_id;
};
std::vector<ChangeRow> recent_changes(store::Connection& c, std::int64_t case_id, int limit);
// Adds an activity event of the case (ref_id is the document or snapshot).
void add_case_event(store::Connection& c, std::int64_t case_id, const std::string& type,
                    const std::optional<std::string>& ref_id, const std::string& label,
                    const std::string& at);

struct Projection {
    std::string name;
    std::int64_t rows = 0;
    std::optional<std::string> last_built_at, latest_assertion_at;
};
// The projections the pulse reports, with the newest time of the material each rests on.
std::vector<Projection> projections(store::Connection& c, std::int64_t case_id);

}  // namespace merid::server::intelligence
