#pragma once
// Settles one pending file of an intake run: fetched to disk and hashed (cut off at the size
// limit whatever the source declared), then skipped, counted a duplicate, held for a person, or
// filed to the run's case and queued for processing as an upload is.

#include <string>

#include "app/services.hpp"
#include "pipeline/intake/store.hpp"

namespace merid::server::pipeline::intake {

struct StepOutcome {
    bool retry = false;               // a passing trouble with this file: try it again later
    bool credentials_failed = false;  // the source cannot be used at all now
    std::string error;
};

StepOutcome settle_one_file(app::Services& s, store::Connection& c, const RunRecord& run,
                            const FileRow& f);

// Files held or intake bytes into a case as a document queued for processing, recording the
// arrival in the case's thread; returns the new document's id.
std::int64_t file_document(store::Connection& c, std::int64_t case_id, const std::string& filename,
                           const std::string& source, const std::string& content_type,
                           const std::string& sha256, std::int64_t size,
                           std::optional<std::int64_t> by);

}  // namespace merid::server::pipeline::intake
