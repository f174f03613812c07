#pragma once
// All SQL of the docket mirror: its sync state, its entries, the acquisitions of their
// documents, the link decisions, and the durable jobs that do the work.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "docket/entry.hpp"
#include "docket/provider.hpp"
#include "pipeline/jobs_store.hpp"
#include "store/database.hpp"

namespace merid::server::docket {

inline constexpr const char* kRefreshKind = "docket.refresh";
inline constexpr const char* kAcquireKind = "docket.acquire";
inline constexpr const char* kScheduleKind = "docket.schedule";

struct CaseRef {
    std::int64_t id = 0;
    std::optional<std::string> nyscef_index_number;
    std::optional<std::string> court;
};

// The case's index number and court, or nothing when no case has this id.
std::optional<CaseRef> case_ref(store::Connection& c, std::int64_t case_id);

// The mirror's state and entries (in docket order) of the case; an empty view when never synced.
DocketView docket_of(store::Connection& c, const CaseRef& ref);

// The entry of the case with this id, with its latest acquisition, or nothing.
std::optional<DocketEntry> entry_of(store::Connection& c, std::int64_t case_id,
                                    std::int64_t entry_id);

// The open `docket.refresh` job of the case, or a new one (mirror state `queued`); its id.
std::int64_t queue_refresh(store::Connection& c, const CaseRef& ref, int priority = 2);

// Records the sync's state and its progress text (`error` only for `failed`).
void set_refresh_state(store::Connection& c, std::int64_t case_id, const std::string& status,
                       const std::optional<std::string>& progress,
                       const std::optional<std::string>& error = std::nullopt);

// Starts a sync pass: the next generation number of the case's mirror.
std::int64_t begin_sync(store::Connection& c, std::int64_t case_id);

// Writes one provider entry into the mirror (new or updated by its provider id), seen in
// `generation`; links and acquisitions stay.
void upsert_entry(store::Connection& c, std::int64_t case_id, std::int64_t generation,
                  std::int64_t position, const ProviderCase& source, const ProviderEntry& e);

// Ends a sync pass: rows the provider no longer lists go, unless a document is linked to them
// (generation 0 removes none); the mirror is stamped synced with the provider's name. Returns
// the rows removed.
int finish_sync(store::Connection& c, std::int64_t case_id, std::int64_t generation,
                const std::string& provider_name);

// Queues a job of `kind` for the case with the payload (JSON text), due in `delay_seconds`.
std::int64_t queue_job(store::Connection& c, const std::string& kind,
                       std::optional<std::int64_t> case_id, const std::string& payload,
                       int priority, int delay_seconds = 0, int max_attempts = 5);

// True when a job of this kind is queued or running.
bool job_open(store::Connection& c, const std::string& kind);

// Every case with an index number.
std::vector<CaseRef> cases_with_index(store::Connection& c);

struct Acquisition {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::optional<std::int64_t> docket_entry_id;
    std::string mode;
    std::string status;
    std::optional<std::string> order_id;
    std::optional<std::int64_t> document_id;
};

// Starts an acquisition of the entry and its job, or nothing when one is already open.
std::optional<std::int64_t> start_acquisition(store::Connection& c, const DocketEntry& e,
                                              std::int64_t requested_by);

std::optional<Acquisition> acquisition(store::Connection& c, std::int64_t id);

// Moves the acquisition to a workflow stage with a progress text.
void set_acquisition_stage(store::Connection& c, std::int64_t id, const std::string& status,
                           const std::optional<std::string>& progress);
// Ends the acquisition `failed` or `quota_blocked` with the reason.
void end_acquisition(store::Connection& c, std::int64_t id, const std::string& status,
                     const std::string& error);
void set_acquisition_order(store::Connection& c, std::int64_t id, const std::string& order_id);
// Records the document holding the bytes; `purchased` when they came from the provider.
void set_acquisition_document(store::Connection& c, std::int64_t id, std::int64_t document_id,
                              bool purchased);
// Ends the acquisition `acquired` and links its entry to the document.
void complete_acquisition(store::Connection& c, std::int64_t id, std::int64_t entry_id,
                          std::int64_t document_id);

// Downloads and orders made from the provider since the start of this calendar month (UTC).
std::int64_t purchases_this_month(store::Connection& c);

// Where a document's processing stands: nothing when it is unknown.
struct DocumentProgress {
    bool queryable = false;  // text indexed and searchable
    bool ended = false;      // processing recorded an outcome
    std::optional<std::string> failure;
};
std::optional<DocumentProgress> document_progress(store::Connection& c, std::int64_t document_id);

// Links the entry to the document (origin `acquired` or `matched`).
void link_entry(store::Connection& c, std::int64_t entry_id, std::int64_t document_id,
                const std::string& origin);
void unlink_entry(store::Connection& c, std::int64_t entry_id);

struct Decision {
    std::int64_t case_id = 0, docket_entry_id = 0, document_id = 0;
    std::string provider_entry_id;
    std::string decision;  // linked | declined | unlinked
    std::optional<std::string> candidate_key, tier, reason;
    std::int64_t decided_by = 0;
};
void record_decision(store::Connection& c, const Decision& d);

// A live document of a case (neither dismissed, junk nor superseded), as reconciliation sees it.
struct CaseDocument {
    std::int64_t id = 0;
    std::string filename;
    std::optional<std::string> document_type;
    std::optional<std::string> document_date;
    std::string source;
    std::optional<std::string> first_page;  // the start of its text, when extracted
};
std::vector<CaseDocument> live_documents(store::Connection& c, std::int64_t case_id);

// The case's entries that hold a document, linked or not (for reconciliation).
std::vector<DocketEntry> document_entries(store::Connection& c, std::int64_t case_id);

// The (provider entry id, document) pairs a person declined in the case.
std::vector<std::pair<std::string, std::int64_t>> declined_pairs(store::Connection& c,
                                                                 std::int64_t case_id);

// Puts a job `owner` holds back in the queue, due in `seconds`, keeping the attempt it used and
// the error that ended it.
void retry_job_later(store::Connection& c, std::int64_t job_id, const std::string& owner,
                     int seconds, const std::string& error);

// The documents the case's acquisitions stored, by the provider's document id.
std::vector<std::pair<std::string, std::int64_t>> acquired_documents(store::Connection& c,
                                                                     std::int64_t case_id);

// The entry's latest acquisition, if any.
std::optional<std::int64_t> latest_acquisition_id(store::Connection& c, std::int64_t entry_id);

// Leases the queued job with this id to `owner`, for a caller that runs one named job itself
// (the demo seed); nothing when it is not queued.
std::optional<pipeline::ClaimedJob> claim_job(store::Connection& c, std::int64_t job_id,
                                              const std::string& owner, int lease_seconds);

}  // namespace merid::server::docket
