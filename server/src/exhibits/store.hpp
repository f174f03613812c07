#pragma once
// All SQL of exhibit exports: the export rows beside their jobs, the case documents an export
// reads, and the capability links.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace merid::server::exhibits {

inline constexpr const char* kExportKind = "exhibits.export";

// A case document as an export reads it.
struct ExhibitSource {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    std::string original_filename;
    std::string content_type;
    std::string sha256;
    std::optional<std::string> rendition_sha256;
    std::optional<std::string> document_date;
    bool live = false;  // not dismissed, not superseded
};

// The document, or nothing when no row has this id.
std::optional<ExhibitSource> exhibit_source(store::Connection& c, std::int64_t document_id);

// The stored extracted text of the document, or nothing.
std::optional<std::string> extracted_text(store::Connection& c, std::int64_t document_id);

// The case's caption, "" when none.
std::string caption_of(store::Connection& c, std::int64_t case_id);

// Queues an export job of the case with its payload and records its export row, in one
// transaction; returns the job id.
std::int64_t queue_export(store::Connection& c, std::int64_t case_id, const std::string& format,
                          std::optional<std::int64_t> requested_by, const std::string& payload);

// Queues the job that expires the export's links at `due` (same ISO form as stored).
void queue_expiry(store::Connection& c, std::int64_t export_job_id, std::int64_t case_id,
                  const std::string& due);

struct ExportRow {
    std::int64_t job_id = 0;
    std::int64_t case_id = 0;
    std::string format;
    std::optional<std::int64_t> requested_by;
    std::string job_state;  // queued, running, complete, failed, cancelled
    std::optional<std::string> progress;
    std::optional<std::string> error;
    std::optional<std::string> result;  // JSON text of a finished job
    std::optional<std::string> file_name;
    std::optional<std::string> link_nonce;
    std::optional<std::string> expires_at;
    bool expired = false;
};

// The export of the job, or nothing when the job is not an export.
std::optional<ExportRow> find_export(store::Connection& c, std::int64_t job_id);

// Records the built file and its links' nonce, hashes and expiry.
void record_export_file(store::Connection& c, std::int64_t job_id, const std::string& file_name,
                        std::int64_t size, const std::string& nonce,
                        const std::string& download_hash, const std::string& share_hash,
                        const std::string& expires_at);

struct LinkHit {
    std::int64_t job_id = 0;
    bool share = false;  // the share link, else the download link
};

// The export whose download or share token hashes to `token_hash`, or nothing.
std::optional<LinkHit> find_link(store::Connection& c, const std::string& token_hash);

// Exports not yet expired whose expiry is at or before `now` (same ISO form as stored).
std::vector<std::int64_t> due_expiries(store::Connection& c, const std::string& now);

// Marks the export expired at `now` and forgets its file name; false when it already was.
bool mark_expired(store::Connection& c, std::int64_t job_id, const std::string& now);

}  // namespace merid::server::exhibits
