/*
 * Turns the facts about one processing run into a verdict with a reason, then derives the
 * operational state from that verdict and two flags. Both steps are first-match chains, so branch
 * order sets precedence: a failure outranks text, and open work outranks a dismissal.
 */
#include "pipeline/extract/outcome.hpp"

namespace merid::server::pipeline::extract {

namespace {

bool is_image(Format f) {
    return f == Format::Png || f == Format::Jpeg || f == Format::Tiff;
}

std::string pages_phrase(int n) {
    return std::to_string(n) + (n == 1 ? " page" : " pages");
}

}  // namespace

Outcome decide_outcome(const OutcomeFacts& f) {
    Outcome o;
    // Blank pages are measured against the whole document: with 3 pages, 2 of them OCR'd and
    // blank, 2 differs from 3 and this stays false. Requiring an OCR'd page keeps a document of 0
    // pages from matching as 0 == 0.
    const bool all_blank = f.ocr_pages > 0 && f.blank_pages == f.pages;
    if (!f.failure.empty()) {
        o.verdict = Verdict::Failed;
        o.reason = f.failure;
    } else if (f.has_text) {
        o.verdict = Verdict::Indexed;
    } else if (all_blank) {
        o.verdict = Verdict::Skipped;
        o.reason = "blank";
    } else if (is_image(f.format)) {
        o.verdict = Verdict::Skipped;
        o.reason = "photograph";
    } else if (f.ocr_pages > 0) {
        o.verdict = Verdict::Junk;
        // With 5 OCR'd pages of which 2 are blank, the reason names 3 pages.
        o.reason = "no_text_recoverable: OCR found marks on " +
                   pages_phrase(f.ocr_pages - f.blank_pages) + " but no readable words";
    } else {
        o.verdict = Verdict::Skipped;
        o.reason = "no_text_found";
    }

    if (f.work_open) {
        o.operational_state = "active";
    } else if (f.dismissed) {
        o.operational_state = "accepted_terminal";
    } else if (o.verdict == Verdict::Failed || o.verdict == Verdict::Junk) {
        o.operational_state = "attention_required";
    } else if (o.verdict == Verdict::Skipped) {
        o.operational_state = "accepted_terminal";
    } else {
        o.operational_state = "complete";
    }
    return o;
}

std::string_view verdict_name(Verdict v) {
    switch (v) {
        case Verdict::Indexed:
            return "indexed";
        case Verdict::Skipped:
            return "skipped";
        case Verdict::Junk:
            return "junk";
        case Verdict::Failed:
            return "failed";
    }
    return "failed";
}

}  // namespace merid::server::pipeline::extract
