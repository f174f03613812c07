#pragma once
// Filing an uploaded file into a case: its type told from its bytes, duplicates answered
// instead of stored, the bytes stored once by SHA-256, and the new document either queued for
// processing or staged for a later batch run.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "documents/files.hpp"
#include "pipeline/upload_form.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::pipeline {

enum class UploadMode {
    Plain,    // no mode: upload and process
    Process,  // the tracked upload: upload and process
    Stage,    // file unprocessed, for a batch run of the case's staged documents
};

struct UploadRequest {
    std::int64_t case_id = 0;  // a case the caller may see
    std::string source = "Manual_Upload";
    UploadMode mode = UploadMode::Plain;
    bool allow_overwrite = false;  // replace a document of the same name with other bytes
    std::int64_t uploaded_by = 0;
};

// The answer to an upload. Duplicates are answers too (`skipped`), not failures.
struct UploadOutcome {
    std::string status;  // processing | staged | skipped
    std::string filename;
    std::int64_t case_id = 0;
    std::optional<std::int64_t> document_id;  // the new document (not for a skip)
    std::optional<std::string> content_type;  // from the bytes
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> existing_document_id;  // for a skip: the document on file
    std::optional<std::string> existing_filename;
    std::optional<std::string> duplicate_match;  // content | filename
    bool overwrite_allowed = false;              // resend with allow_overwrite to replace it
    std::optional<std::string> detail;           // why it was skipped
    std::optional<std::int64_t> queue_position;  // of its processing run, 1 = next
    // The document answered for (the new one, or for a skip the one on file) waits for a
    // person: its processing needs attention or its type awaits review.
    bool requires_attention = false;
    // An intelligence refresh of the case was queued because of this upload.
    bool extraction_scheduled = false;
    // For an updated version: `pending` until it has been processed.
    std::optional<std::string> supersession_status;
    std::optional<std::int64_t> replaces_document_id;
};

// Members that do not apply are left out; `overwrite_allowed`, `requires_attention` and
// `extraction_scheduled` are always present.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const UploadOutcome& o);

// Files the form's file into the request's case. Fails Invalid, with the text the caller
// shows, for no file, an empty file or a type the service does not take. The incoming file
// is taken into the store only when a document is created; otherwise it stays with the form,
// which removes it.
Result<UploadOutcome> file_upload(store::Connection& c, const documents::FileStore& files,
                                  const UploadRequest& r, UploadForm& form);

}  // namespace merid::server::pipeline
