#pragma once
// Processing one document: its text per page, passages with their places, the full-text index
// and a type guess. Re-running it replaces what an earlier run wrote.

#include <cstdint>
#include <string>

#include "documents/files.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

struct ProcessResult {
    int pages = 0;
    int passages = 0;
    std::string document_type;  // the guess
    double confidence = 0;
};

// Throws std::runtime_error with a reader-facing reason when the document cannot be processed.
ProcessResult process_document(store::Connection& c, const documents::FileStore& files,
                               std::int64_t document_id);

}  // namespace merid::server::pipeline
