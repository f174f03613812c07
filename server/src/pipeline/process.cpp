#include "pipeline/process.hpp"

#include <boost/json.hpp>
#include <stdexcept>

#include "pipeline/classify.hpp"
#include "pipeline/text_layout.hpp"

namespace merid::server::pipeline {

namespace json = boost::json;

ProcessResult process_document(store::Connection& c, const documents::FileStore& files,
                               std::int64_t document_id) {
    auto doc =
        c.prepare("SELECT case_id, filename, content_type, sha256 FROM documents WHERE id = ?");
    doc.bind(1, document_id);
    if (!doc.step()) throw std::runtime_error("the document no longer exists");
    const auto case_id = doc.get_int(0);
    const auto filename = doc.get_text(1);
    const auto content_type = doc.get_text(2);
    const auto sha = doc.get_text(3);
    doc.reset();

    auto bytes = files.read(sha);
    if (!bytes) throw std::runtime_error("the stored file is missing");
    std::vector<PageText> pages;
    if (content_type == "application/pdf") {
        pages = pdf_pages(*bytes);
    } else if (content_type.rfind("text/", 0) == 0) {
        pages.push_back({1, *bytes});
    } else {
        throw std::runtime_error("no text extraction for " + content_type);
    }
    const auto text = assemble(pages);
    const auto passages = cut_passages(text);
    const auto guess = classify_document(filename, text.text);

    json::array alternatives;
    for (const auto& [type, confidence] : guess.alternatives) {
        json::object a;
        a["document_type"] = type;
        a["confidence"] = confidence;
        alternatives.emplace_back(std::move(a));
    }
    const bool has_text = !text.text.empty();

    store::Transaction tx(c);
    c.prepare(
         "DELETE FROM chunk_index WHERE rowid IN (SELECT id FROM chunks WHERE document_id = ?)")
        .bind_all(document_id)
        .run();
    c.prepare("DELETE FROM chunks WHERE document_id = ?").bind_all(document_id).run();
    c.prepare("DELETE FROM document_pages WHERE document_id = ?").bind_all(document_id).run();
    c.prepare(
         "INSERT INTO document_texts (document_id, text, extracted_at) VALUES (?, ?, ?) "
         "ON CONFLICT(document_id) DO UPDATE SET text = excluded.text, "
         "extracted_at = excluded.extracted_at")
        .bind_all(document_id, text.text, store::now_iso())
        .run();
    auto page = c.prepare(
        "INSERT INTO document_pages (document_id, page, char_start, char_end) VALUES (?, ?, ?, ?)");
    for (const auto& p : text.pages) {
        page.bind_all(document_id, p.page, p.char_start, p.char_end).run();
        page.reset();
    }
    auto chunk = c.prepare(
        "INSERT INTO chunks (document_id, case_id, chunk_index, page, char_start, char_end, text) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto index = c.prepare("INSERT INTO chunk_index (rowid, text) VALUES (?, ?)");
    for (const auto& p : passages) {
        chunk
            .bind_all(document_id, case_id, p.chunk_index, p.page, p.char_start, p.char_end, p.text)
            .run();
        chunk.reset();
        index.bind_all(c.last_insert_id(), p.text).run();
        index.reset();
    }
    const auto summary = std::to_string(pages.size()) +
                         (pages.size() == 1 ? " page, " : " pages, ") +
                         std::to_string(passages.size()) + " passages indexed";
    // A type someone confirmed outranks the classifier: the guess is kept as the classifier's
    // record (ai_doc_class, alternatives) but the type, its confidence and method stay.
    c.prepare(
         "UPDATE documents SET text_extracted = ?, has_chunks = ?, "
         "has_intelligence = coalesce(confirmed_document_type, ?) NOT IN ('unclassified', "
         "'unknown'), "
         "page_count = ?, ai_doc_class = ?, "
         "classification_confidence = CASE WHEN confirmed_document_type IS NULL THEN ? "
         "ELSE classification_confidence END, "
         "classification_method = CASE WHEN confirmed_document_type IS NULL THEN ? "
         "ELSE classification_method END, classification_alternatives = ?, "
         "document_type = coalesce(confirmed_document_type, document_type, ?), "
         "extraction_summary = ?, operational_state = ?, skip_reason = ? WHERE id = ?")
        .bind_all(has_text, !passages.empty(), guess.document_type,
                  static_cast<std::int64_t>(pages.size()), guess.document_type, guess.confidence,
                  guess.method, json::serialize(alternatives), guess.document_type,
                  has_text ? summary : std::string("No text layer: the pages need OCR"),
                  has_text ? "complete" : "attention_required",
                  has_text ? std::optional<std::string>() : std::optional<std::string>("no text"),
                  document_id)
        .run();
    tx.commit();
    return {static_cast<int>(pages.size()), static_cast<int>(passages.size()), guess.document_type,
            guess.confidence};
}

}  // namespace merid::server::pipeline
