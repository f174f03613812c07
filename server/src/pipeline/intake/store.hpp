#pragma once
// All SQL of intake runs and staged intakes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "auth/access.hpp"
#include "http/message.hpp"
#include "pipeline/intake/source.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline::intake {

inline constexpr const char* kListKind = "intake.list";
inline constexpr const char* kFileKind = "intake.file";
inline constexpr const char* kFinishKind = "intake.finish";

struct RunRecord {
    std::int64_t id = 0;
    std::string workflow_id;
    std::string source;
    std::string folder_ref;
    std::int64_t case_id = 0;
    std::optional<std::string> claimant_name;
    bool created_case = false;
    bool with_briefing = false;
    std::optional<std::string> model;
    std::optional<double> margin_multiplier;
    std::string status;  // RUNNING | COMPLETED | FAILED
    std::optional<std::string> error;
    std::optional<std::int64_t> started_by;
    std::string created_at;
    std::optional<std::string> finished_at;
    std::map<std::string, std::int64_t> counts;  // per file state; filled by find_run
    std::int64_t documents_processing = 0;       // filled by find_run
};

struct NewRun {
    std::string source, folder_ref;
    std::optional<std::int64_t> case_id;       // an existing case
    std::optional<std::string> claimant_name;  // a case to create
    bool with_briefing = false;
    std::optional<std::string> model;
    std::optional<double> margin_multiplier;
    std::int64_t started_by = 0;
    std::optional<std::int64_t> firm_id;  // of the caller: the new case is granted to it
};

struct StartedRun {
    bool already_running = false;
    std::string workflow_id;
    std::int64_t case_id = 0;
};

// In one transaction: the run already running on this folder and target, or a new run (and a
// new skeleton case granted to the caller's firm, else to the caller, in mode new) with its
// listing job queued.
StartedRun start_run(store::Connection& c, const NewRun& r);

// The run with its file counts, whatever the caller may see.
std::optional<RunRecord> find_run(store::Connection& c, const std::string& workflow_id);
// By row id; without `with_counts` the counts and processing figure are left empty.
std::optional<RunRecord> find_run_by_id(store::Connection& c, std::int64_t id,
                                        bool with_counts = true);

// Records each listed file as pending (a file listed before keeps its state).
void add_files(store::Connection& c, std::int64_t run_id, const std::vector<SourceFile>& files);

struct FileRow {
    std::int64_t id = 0;
    SourceFile file;
    std::int64_t attempts = 0;
};

// The run's first pending file.
std::optional<FileRow> next_pending_file(store::Connection& c, std::int64_t run_id);

// Settles a pending file; false when it is not pending any more (another attempt settled it).
bool settle_file(store::Connection& c, std::int64_t file_id, const std::string& state,
                 const std::optional<std::string>& reason,
                 const std::optional<std::string>& sha256 = std::nullopt,
                 std::optional<std::int64_t> size = std::nullopt,
                 std::optional<std::int64_t> document_id = std::nullopt);

// Counts a failed attempt at a file; returns the attempts so far.
std::int64_t count_file_attempt(store::Connection& c, std::int64_t file_id);

void finish_run(store::Connection& c, std::int64_t run_id, const std::string& status,
                const std::optional<std::string>& error);

// Documents the run filed whose processing is still queued or running.
std::int64_t run_documents_processing(store::Connection& c, std::int64_t run_id);

// A skeleton case stops being one once a document of it has completed.
void clear_skeleton_when_complete(store::Connection& c, std::int64_t case_id);

// Queues a job of an intake step for the run.
void queue_step(store::Connection& c, const char* kind, std::int64_t run_id, std::int64_t case_id);

// Puts a job back in the queue due in `seconds`, counting the attempt.
void retry_step_later(store::Connection& c, std::int64_t job_id, const std::string& owner,
                      int seconds, const std::string& error);

// Puts a job back in the queue, due now, with its attempts counted afresh (the next file of a
// run is new work).
void requeue_step_now(store::Connection& c, std::int64_t job_id, const std::string& owner);

// The person a run acts for, as the access rule sees them.
std::optional<http::Principal> principal_of(store::Connection& c, std::int64_t user_id);

// File names of the case's live documents (for the manifest's duplicate candidates).
std::map<std::string, std::int64_t> live_names(store::Connection& c, std::int64_t case_id);

// Measured processing time over the latest completed runs: mean milliseconds per document read
// from text, and per page read by OCR (0 when none was); nothing when none has been measured.
struct Throughput {
    double ms_per_document = 0;
    double ms_per_page = 0;
    std::int64_t runs = 0;
};
std::optional<Throughput> measured_throughput(store::Connection& c);

// What matching needs to know of a case.
struct CaseFacts {
    std::int64_t id = 0;
    std::string caption;
    std::string claimant_name;
    std::string index_number;
    std::string accident_date;  // YYYY-MM-DD or ""
    std::vector<std::string> parties;
};
std::optional<CaseFacts> case_facts(store::Connection& c, std::int64_t case_id);
// Every case in the scope (at most `limit`).
std::vector<CaseFacts> cases_in_scope(store::Connection& c, const auth::CaseScope& scope,
                                      int limit = 2000);

// A file held for a person.
struct NewHold {
    std::optional<std::int64_t> run_id;
    std::int64_t case_id = 0;
    std::string filename, source, content_type, sha256;
    std::int64_t size = 0;
    std::string reason;  // case_match | outside_portfolio | near_duplicate
    std::optional<std::int64_t> match_case_id;
    std::optional<double> confidence;
    std::optional<std::int64_t> match_page, match_char_start, match_char_end;
    std::optional<std::string> match_quote;
    std::optional<std::int64_t> near_duplicate_of;
};
std::int64_t insert_hold(store::Connection& c, const NewHold& h);

struct HoldRow {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::optional<std::int64_t> run_id;
    std::string filename, source, content_type;
    std::optional<std::string> sha256;
    std::int64_t size = 0;
    std::string reason;
    std::optional<std::int64_t> match_case_id;
    std::optional<double> confidence;
    std::optional<std::int64_t> match_page, match_char_start, match_char_end;
    std::optional<std::string> match_quote;
    std::optional<std::int64_t> near_duplicate_of;
    std::string staging_status;
    std::optional<std::int64_t> decided_by;
    std::optional<std::string> decided_at;
    std::optional<std::int64_t> document_id;
    std::string created_at;
};

// Holds of the cases in the scope, newest first.
std::vector<HoldRow> holds_in_scope(store::Connection& c, const auth::CaseScope& scope, int limit);
std::optional<HoldRow> find_hold(store::Connection& c, std::int64_t id);
// Decides a pending hold; false when it is no longer pending.
bool decide_hold(store::Connection& c, std::int64_t id, const std::string& status, std::int64_t by,
                 std::optional<std::int64_t> document_id);
// Whether another hold or any document still uses the bytes.
bool bytes_in_use(store::Connection& c, const std::string& sha256, std::int64_t except_hold);
// Forgets the rejected hold's bytes and their blob row.
void release_hold_bytes(store::Connection& c, std::int64_t hold_id, const std::string& sha256);
// A pending hold of the case with these bytes.
bool pending_hold_with_content(store::Connection& c, std::int64_t case_id,
                               const std::string& sha256);

}  // namespace merid::server::pipeline::intake
