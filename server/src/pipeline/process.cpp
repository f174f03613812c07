/*
 * Turns the stored file of one document into searchable records. The bytes are read into pages,
 * the facts about them decide an outcome, and the type is guessed; this work runs before the main
 * transaction opens, so that transaction covers mainly the writes. Passages, text, outcome, date
 * and attachments then commit together. A file that cannot be read leaves early and records just
 * its failure. Attachments become documents with jobs of their own, so a later run processes them.
 */
#include "pipeline/process.hpp"

#include <boost/json.hpp>

#include "documents/store.hpp"
#include "pipeline/classify.hpp"
#include "pipeline/extract/document_date.hpp"
#include "pipeline/extract/extract.hpp"
#include "pipeline/extract/outcome.hpp"
#include "pipeline/index_store.hpp"
#include "pipeline/jobs_store.hpp"
#include "pipeline/review.hpp"
#include "pipeline/text_layout.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;
namespace ex = extract;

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

// Words the outcome for readers. An indexed file with 3 pages, 1 passage and 2 OCR pages gives "3
// pages, 1 passage indexed (2 read by OCR)"; the counts matter for that verdict alone.
std::string summary_of(const ex::Outcome& o, std::size_t pages, std::size_t passages,
                       int ocr_pages) {
    switch (o.verdict) {
        case ex::Verdict::Indexed: {
            std::string s = std::to_string(pages) + (pages == 1 ? " page, " : " pages, ") +
                            std::to_string(passages) +
                            (passages == 1 ? " passage indexed" : " passages indexed");
            if (ocr_pages > 0) s += " (" + std::to_string(ocr_pages) + " read by OCR)";
            return s;
        }
        case ex::Verdict::Skipped:
            if (o.reason == "photograph") return "A picture without text: filed as a photograph";
            if (o.reason == "blank") return "Every page is blank";
            return "The file holds no text";
        case ex::Verdict::Junk:
            // Relies on a reason of the form `name: detail`: the 2 steps over the colon and the
            // space, so "no_text_recoverable: noise" leaves "noise".
            return "No readable text: " + o.reason.substr(o.reason.find(':') + 2);
        case ex::Verdict::Failed:
            return "Processing failed: " + o.reason;
    }
    return {};
}

// Files the e-mail's attachments of accepted formats as documents of its case, each queued for
// processing; an attachment already on file in the case is not filed twice.
int file_attachments(store::Connection& c, const documents::FileStore& files,
                     const documents::DocumentRef& parent,
                     const std::vector<ex::Attachment>& attachments) {
    int filed = 0;
    for (const auto& a : attachments) {
        // The format comes from the bytes, so a misleading filename neither admits nor bars an
        // attachment.
        const auto format = ex::detect_format(a.bytes);
        if (!ex::is_accepted_format(format)) continue;
        const auto sha = files.put(a.bytes);
        // Also catches the same content attached twice to one e-mail, since the first copy's
        // insert is already visible on this connection. The file is stored first because its hash
        // is the key for this lookup.
        if (documents::case_document_with_content(c, parent.case_id, sha)) continue;
        documents::NewDocument d;
        d.case_id = parent.case_id;
        d.filename = a.filename;
        d.original_filename = a.filename;
        d.source = parent.source;
        d.content_type = ex::mime_type_of(format);
        d.sha256 = sha;
        d.size = static_cast<std::int64_t>(a.bytes.size());
        d.attached_to = parent.id;
        const auto id = documents::insert_document(c, d);
        json::object payload;
        payload["reason"] = "attachment";
        payload["attached_to"] = parent.id;
        queue_processing(c, parent.case_id, id, json::serialize(payload));
        ++filed;
    }
    return filed;
}

}  // namespace

// Failures that another try would not cure are returned as errors, while exceptions pass through
// to the caller. The caller must not hold a transaction of its own unless the store allows
// nesting, as this opens one.
Result<ProcessResult> process_document(store::Connection& c, const documents::FileStore& files,
                                       std::int64_t document_id, bool force_ocr,
                                       const StepListener& on_step) {
    const auto step = [&on_step](const char* name) {
        if (on_step) on_step(name);
    };
    const auto doc = documents::find_document(c, document_id);
    if (!doc) return Error{Errc::NotFound, "the document no longer exists"};

    auto bytes = files.read(doc->sha256);
    if (!bytes) return Error{Errc::Unavailable, "the stored file is missing"};

    ex::OutcomeFacts facts;
    facts.format = ex::detect_format(*bytes);
    facts.dismissed = doc->dismissed;
    const bool picture = facts.format == ex::Format::Png || facts.format == ex::Format::Jpeg ||
                         facts.format == ex::Format::Tiff;
    // The name is chosen before reading, from the format and the flag, so a PDF whose pages turn
    // out to need OCR is still announced as `text_extraction`.
    step(force_ocr || picture ? "ocr" : "text_extraction");
    ex::Extraction read;
    // Unreadable alone becomes a fact for decide_outcome, with `read` left empty. Other exceptions
    // leave the function before the steps below write anything.
    try {
        read = ex::extract_file(*bytes, facts.format, force_ocr);
    } catch (const ex::Unreadable& e) {
        facts.failure = e.what();
    }
    const auto text = assemble(read.pages);
    facts.pages = static_cast<int>(read.pages.size());
    facts.ocr_pages = read.ocr_pages;
    facts.blank_pages = read.blank_pages;
    // Spaces and line breaks alone do not count as text: " \n\n " has none, while a single letter
    // is enough.
    facts.has_text = text.text.find_first_not_of(" \n") != std::string::npos;
    const auto outcome = ex::decide_outcome(facts);

    if (outcome.verdict == ex::Verdict::Failed) {
        store::Transaction tx(c);
        documents::mark_processing_failed(c, document_id, summary_of(outcome, 0, 0, 0));
        tx.commit();
        return Error{Errc::Invalid, outcome.reason};
    }

    // Gates what is stored further down: without an Indexed verdict the passages, page spans and
    // text are saved empty, which replaces those of an earlier run, and the type guess rests on
    // the filename.
    const bool indexed = outcome.verdict == ex::Verdict::Indexed;
    const auto passages = indexed ? cut_passages(text) : std::vector<Passage>{};
    step("classification");
    auto guess = classify_document(doc->filename, indexed ? text.text : std::string());
    std::optional<std::string> review_reason;
    if (outcome.verdict != ex::Verdict::Junk) {
        review_reason = review_reason_for(guess, indexed, read.ocr_confidence);
    }
    // A picture in which nothing can be read is a photograph: that is what it is filed as.
    if (outcome.reason == "photograph" && guess.document_type == "unclassified") {
        // Reached just when the classifier found no type; a type it did find stands. The review
        // reason and alternatives belong to the discarded guess, so they go with it.
        review_reason.reset();
        guess.alternatives.clear();
        guess.document_type = "photograph";
        guess.confidence = 0.9;
        guess.method = "rule";
    }

    documents::ExtractionOutcome o;
    o.text_extracted = indexed;
    o.has_chunks = !passages.empty();
    o.page_count = facts.pages;
    o.guessed_type = guess.document_type;
    o.confidence = guess.confidence;
    o.method = guess.method;
    o.alternatives_json = alternatives_json(guess);
    o.summary = summary_of(outcome, read.pages.size(), passages.size(), read.ocr_pages);
    o.operational_state = outcome.operational_state;
    if (!outcome.reason.empty()) o.skip_reason = outcome.reason;
    o.is_junk = outcome.verdict == ex::Verdict::Junk;
    o.ocr_confidence = read.ocr_confidence;
    o.review_reason = review_reason;
    std::string rendition_sha;
    // Stored before the transaction opens, so the file exists by the time a committed row names
    // its hash.
    if (!read.rendition.empty()) rendition_sha = files.put(read.rendition);

    // Filled by position, so the order must match the fields of ProcessResult. The closing 0 is
    // `attachments_filed`, set once the attachments are filed.
    ProcessResult result{facts.pages,
                         static_cast<int>(passages.size()),
                         guess.document_type,
                         guess.confidence,
                         std::string(ex::verdict_name(outcome.verdict)),
                         outcome.reason,
                         0};
    step("indexing");
    store::Transaction tx(c);
    if (!rendition_sha.empty()) {
        documents::record_blob(c, rendition_sha, static_cast<std::int64_t>(read.rendition.size()));
        o.rendition_sha256 = rendition_sha;
    }
    replace_passages(c, document_id, doc->case_id, indexed ? text.pages : std::vector<PageSpan>{},
                     passages);
    documents::save_text(c, document_id, indexed ? text.text : std::string());
    documents::record_extraction(c, document_id, o);
    if (const auto date = ex::find_document_date(doc->filename, indexed ? text.text : "")) {
        documents::set_document_date_if_unset(c, document_id, *date);
    }
    // Inside the transaction, so the new documents and their jobs appear together with the
    // parent's outcome or not at all. A re-run skips attachments already on file.
    result.attachments_filed = file_attachments(c, files, *doc, read.attachments);
    tx.commit();
    return result;
}

}  // namespace merid::server::pipeline
