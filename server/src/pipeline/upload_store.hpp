#pragma once
// All SQL of uploads: duplicate checks, staging, updated versions and the processing record.

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"
#include "store/row.hpp"

namespace merid::server::pipeline {

struct OnFile {
    std::int64_t id = 0;
    std::string filename;
};

// The newest live document of the case (not dismissed, junk or superseded) with these bytes.
std::optional<OnFile> live_document_with_content(store::Connection& c, std::int64_t case_id,
                                                 const std::string& sha256);

// The newest live document of the case with exactly this file name.
std::optional<OnFile> live_document_named(store::Connection& c, std::int64_t case_id,
                                          const std::string& filename);

// True when the document waits for a person: its processing needs attention, or its type
// awaits review.
bool requires_attention(store::Connection& c, std::int64_t document_id);

// Files the document unprocessed, to wait for a batch run of its case's staged documents.
void mark_staged(store::Connection& c, std::int64_t document_id);

// Records that `new_id` is to replace `old_id` once it can be queried (status pending).
void record_supersession(store::Connection& c, std::int64_t new_id, std::int64_t old_id);

// Where the document's waiting processing run stands among all waiting runs (1 = next), or
// nothing when none is waiting.
std::optional<std::int64_t> queue_position(store::Connection& c, std::int64_t document_id);

// Decides a pending updated version once its processing has ended: applied (the old document
// is superseded by it) when it has indexed text and `failure` is empty, refused with the
// reason otherwise. Does nothing when no supersession of the document is pending.
void settle_supersession(store::Connection& c, std::int64_t document_id,
                         const std::optional<std::string>& failure);

// What the processing record of a document is built from.
struct TraceRow {
    std::int64_t document_id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    std::string created_at;
    bool staged = false;
    bool text_extracted = false;
    bool has_chunks = false;
    bool has_intelligence = false;
    bool needs_review = false;
    std::string operational_state;
    std::optional<std::string> extraction_summary;
    std::optional<std::string> document_type;
    std::optional<std::int64_t> superseded_by;
    std::int64_t chunk_count = 0;
    // The latest processing run, when there is one.
    std::optional<std::string> job_state;  // queued | running | complete | failed | cancelled
    std::optional<std::string> job_error;
    std::optional<std::string> job_progress;  // the step it is on (set by trace_row only)
    std::optional<std::string> job_created_at, started_at, finished_at;
    std::int64_t attempts = 0;  // over every processing run of the document
    // The updated-version record, when the document is one.
    std::optional<std::string> supersession_status;
    std::optional<std::int64_t> replaces_document_id;
    std::optional<std::string> supersession_reason;
};

// The document's processing record, or nothing when no row has this id.
std::optional<TraceRow> trace_row(store::Connection& c, std::int64_t document_id);

// Fills the record's processing, job and supersession members from a row that selects the
// columns trace_row selects under the same names.
void read_trace_columns(const store::Row& r, TraceRow& t);

}  // namespace merid::server::pipeline
