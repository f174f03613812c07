#pragma once
// What a processing run of a document comes to, and the operational state that follows.

#include <string>

#include "pipeline/extract/format.hpp"

namespace merid::server::pipeline::extract {

enum class Verdict {
    Indexed,  // readable text, passages indexed
    Skipped,  // nothing to read, and that is fine (a photograph, blank pages, an empty text file)
    Junk,     // marks but nothing readable: a person decides
    Failed,   // the file cannot be read; the reason says what to do
};

struct OutcomeFacts {
    Format format = Format::Unknown;
    std::string failure;  // why the file cannot be read; empty when it was read
    int pages = 0;
    int ocr_pages = 0;
    int blank_pages = 0;  // OCR'd pages without any marks
    bool has_text = false;
    bool work_open = false;  // another processing run is queued or running
    bool dismissed = false;  // a person set the document aside
};

struct Outcome {
    Verdict verdict = Verdict::Failed;
    // Skipped: `photograph`, `blank` or `no_text_found`; Junk: "no_text_recoverable: …";
    // Failed: the failure; Indexed: empty.
    std::string reason;
    // `active`, `attention_required`, `accepted_terminal` or `complete`.
    std::string operational_state;
};

Outcome decide_outcome(const OutcomeFacts& f);

std::string_view verdict_name(Verdict v);

}  // namespace merid::server::pipeline::extract
