#pragma once
// Processing one document: its text per page (read by the extractor of its format), passages with
// their places, the full-text index, a type guess, a date, the searchable rendition of a scan and
// the attachments it carries. Re-running it replaces what an earlier run wrote.

#include <cstdint>
#include <functional>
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
    std::string outcome;  // `indexed`, `skipped` or `junk`
    std::string reason;   // why skipped or junk
    int attachments_filed = 0;
};

// Fails with a reader-facing reason when the document is gone (NotFound), its stored file is
// missing (Unavailable) or the file cannot be read (Invalid: damaged, encrypted, not convertible;
// the failure is recorded on the document, and trying again will not help). Passing troubles
// (OCR could not start, a disk error) throw.
// `force_ocr` (a retry's) reads every page of a PDF by OCR, whatever text layer it has.
// `on_step`, when set, hears each step as it starts: `text_extraction` (`ocr` for a picture or a
// forced OCR run), `classification`, `indexing`.
using StepListener = std::function<void(const std::string& step)>;
Result<ProcessResult> process_document(store::Connection& c, const documents::FileStore& files,
                                       std::int64_t document_id, bool force_ocr = false,
                                       const StepListener& on_step = {});

}  // namespace merid::server::pipeline
