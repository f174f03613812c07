#pragma once
// All SQL of case submissions: drafts and their manifest, uploads into them, the review
// decisions, the case an approval files into, and the housekeeping purges.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"
#include "submissions/manifest.hpp"
#include "submissions/record.hpp"

namespace merid::server::submissions {

// Creates a draft of the firm with its flagged manifest; returns its id.
std::int64_t insert_submission(store::Connection& c, std::int64_t org_id, std::int64_t user_id,
                               const std::optional<std::string>& caption,
                               const std::vector<ManifestEntry>& entries,
                               const std::string& cost_estimate_json);

// The submission with its firm, submitter and manifest, or nothing when no row has this id.
std::optional<Submission> find_submission(store::Connection& c, std::int64_t id);

// The firm's submissions (every firm's when `org_id` is empty), newest first.
std::vector<Submission> list_submissions(store::Connection& c, std::optional<std::int64_t> org_id);

enum class EntryMatch { Open, AlreadyUploaded, Missing };
struct EntrySlot {
    EntryMatch match = EntryMatch::Missing;
    std::int64_t file_id = 0;  // for Open: the first entry of that name not yet uploaded
};
// The manifest entry an upload of `name` fills.
EntrySlot entry_for_upload(store::Connection& c, std::int64_t submission_id,
                           const std::string& name);

// Records the entry's stored bytes while its submission is a draft and it has none; false
// otherwise (the caller lost a race and the bytes stay unclaimed).
bool record_entry_bytes(store::Connection& c, std::int64_t file_id, const std::string& sha256,
                        std::int64_t size);

// Draft → submitted with `submitted_at`, when at least one file arrived. False when the
// submission is no longer a draft or holds no uploaded file (the caller tells which).
bool mark_submitted(store::Connection& c, std::int64_t id);

// Submitted → approved onto the case; false when it is not (or no longer) submitted.
bool mark_approved(store::Connection& c, std::int64_t id, std::int64_t case_id);

// Submitted → rejected with the reason; false when it is not (or no longer) submitted.
bool mark_rejected(store::Connection& c, std::int64_t id, const std::string& reason);

// A new case for an approval: the caption, skeleton until a document completes, granted to
// the firm. Returns its id.
std::int64_t create_case_for_firm(store::Connection& c, const std::string& caption,
                                  std::int64_t org_id);

// True when the case exists and its caption is known; fills `caption`.
bool case_caption_of(store::Connection& c, std::int64_t case_id, std::string& caption);

// True when the case is granted to the firm.
bool firm_sees_case(store::Connection& c, std::int64_t org_id, std::int64_t case_id);

// True when a processing run of one of the case's documents is queued or running.
bool case_processing_open(store::Connection& c, std::int64_t case_id);

// Settles a document that will never be processed: not analysable (`skip_reason`) and at rest.
void set_stored_only(store::Connection& c, std::int64_t document_id,
                     const std::string& skip_reason);

// Inside the caller's transaction: queues a batch processing run of each of the case's new
// documents, all or none. Returns the failure's text when queueing failed (the documents are
// then left staged, for a later run).
std::optional<std::string> queue_staged_run(store::Connection& c, std::int64_t case_id,
                                            const std::vector<std::int64_t>& document_ids);

// Clears the skeleton mark of the document's case once the document has completed.
void end_skeleton_after(store::Connection& c, std::int64_t document_id);

// Deletes drafts the client has not touched since `before`; returns the SHA-256 of the bytes
// they held.
std::vector<std::string> purge_stale_drafts(store::Connection& c, const std::string& before);

// Drops the stored-bytes references of submissions rejected before `before` (once); returns the
// SHA-256 of the bytes they held.
std::vector<std::string> purge_rejected_files(store::Connection& c, const std::string& before);

// True when a document or a submission entry still refers to these bytes.
bool bytes_referenced(store::Connection& c, const std::string& sha256);

// The e-mail addresses of the active administrators.
std::vector<std::string> administrator_emails(store::Connection& c);

// The firm's name, or nothing when no firm has this id.
std::optional<std::string> firm_name(store::Connection& c, std::int64_t org_id);

}  // namespace merid::server::submissions
