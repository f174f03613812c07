/*
 * Turns one stored document into searchable text: it reads the file, extracts pages, assembles and
 * cuts the text, guesses a type and saves the result. All of the reading and computing happens
 * before the transaction opens, so a failure there leaves the earlier run's rows as they were.
 * Failures it foresees come back as an Error, while an unreadable PDF throws out of pdf_pages;
 * JobRunner handles both.
 */
#include "pipeline/process.hpp"

#include <boost/json.hpp>

#include "documents/store.hpp"
#include "pipeline/classify.hpp"
#include "pipeline/index_store.hpp"
#include "pipeline/text_layout.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

namespace {

std::string alternatives_json(const TypeGuess& guess) {
    json::array alternatives;
    for (const auto& [type, confidence] : guess.alternatives) {
        json::object a;
        a["document_type"] = type;
        a["confidence"] = confidence;
        alternatives.emplace_back(std::move(a));
    }
    return json::serialize(alternatives);
}

}  // namespace

Result<ProcessResult> process_document(store::Connection& c, const documents::FileStore& files,
                                       std::int64_t document_id) {
    const auto doc = documents::find_document(c, document_id);
    if (!doc) return Error{Errc::NotFound, "the document no longer exists"};

    auto bytes = files.read(doc->sha256);
    if (!bytes) return Error{Errc::Unavailable, "the stored file is missing"};
    std::vector<PageText> pages;
    if (doc->content_type == "application/pdf") {
        // PDF needs an exact content type, whereas any type starting with "text/" is taken as it
        // is, as a single page numbered 1.
        pages = pdf_pages(*bytes);
    } else if (doc->content_type.rfind("text/", 0) == 0) {
        pages.push_back({1, *bytes});
    } else {
        return Error{Errc::Invalid, "no text extraction for " + doc->content_type};
    }
    const auto text = assemble(pages);
    const auto passages = cut_passages(text);
    const auto guess = classify_document(doc->filename, text.text);

    // Judged on the assembled text, after blanks and running heads are dropped, so a scan whose
    // pages yield nothing counts as having no text.
    const bool has_text = !text.text.empty();
    documents::ExtractionOutcome outcome;
    outcome.text_extracted = has_text;
    outcome.has_chunks = !passages.empty();
    outcome.page_count = static_cast<std::int64_t>(pages.size());
    outcome.guessed_type = guess.document_type;
    outcome.confidence = guess.confidence;
    outcome.method = guess.method;
    outcome.alternatives_json = alternatives_json(guess);
    // One page cut into 3 passages reads "1 page, 3 passages indexed".
    outcome.summary = has_text ? std::to_string(pages.size()) +
                                     (pages.size() == 1 ? " page, " : " pages, ") +
                                     std::to_string(passages.size()) + " passages indexed"
                               : std::string("No text layer: the pages need OCR");
    // Missing text is not a failure: the job completes, and the document is flagged for attention
    // instead of being retried.
    outcome.operational_state = has_text ? "complete" : "attention_required";
    if (!has_text) outcome.skip_reason = "no text";

    // Passages, text and outcome are replaced as one unit, so readers do not see new passages
    // beside the old text.
    store::Transaction tx(c);
    replace_passages(c, document_id, doc->case_id, text.pages, passages);
    documents::save_text(c, document_id, text.text);
    documents::record_extraction(c, document_id, outcome);
    tx.commit();
    return ProcessResult{static_cast<int>(pages.size()), static_cast<int>(passages.size()),
                         guess.document_type, guess.confidence};
}

}  // namespace merid::server::pipeline
