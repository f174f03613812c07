#pragma once
// Processing one document: its text per page, passages with their places, the full-text index
// and a type guess. Re-running it replaces what an earlier run wrote.

#include <cstdint>
#include <string>

#include "documents/files.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::pipeline {

struct ProcessResult {
    int pages = 0;
    int passages = 0;
    std::string document_type;  // the guess
    double confidence = 0;
};

// Fails with a reader-facing reason when the document is gone (NotFound), its stored file is
// missing (Unavailable) or its kind has no text extraction (Invalid); a file that cannot be read
// as its kind throws.
Result<ProcessResult> process_document(store::Connection& c, const documents::FileStore& files,
                                       std::int64_t document_id);

}  // namespace merid::server::pipeline
