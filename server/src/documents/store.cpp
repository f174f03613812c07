/*
 * Reads and writes the rows behind case documents: blobs, metadata, extracted text and date
 * corrections. After insert_document, processing fills a row in through save_text and
 * record_extraction, while a person's choices arrive through confirm_type and set_person_date.
 * Those choices outrank processing, which the SQL enforces by testing for a confirmed type or an
 * unset date in the statement itself. Only set_person_date opens a transaction, so a caller that
 * needs several other writes to stand together must open one.
 */
#include "documents/store.hpp"

#include "documents/files.hpp"

namespace merid::server::documents {

// Storing the same content again leaves the first row, with its size and creation time, unchanged.
void record_blob(store::Connection& c, const std::string& sha256, std::int64_t size) {
    c.prepare(
         "INSERT INTO blobs (sha256, size, storage_key, created_at) VALUES (?, ?, ?, ?) "
         "ON CONFLICT(sha256) DO NOTHING")
        .bind_all(sha256, size, FileStore::storage_key(sha256), store::now_iso())
        .run();
}

std::int64_t insert_document(store::Connection& c, const NewDocument& d) {
    record_blob(c, d.sha256, d.size);
    c.prepare(
         "INSERT INTO documents (case_id, filename, original_filename, source, content_type, "
         "sha256, size, page_count, document_date, document_type, uploaded_by, attached_to, "
         "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(d.case_id, d.filename, d.original_filename, d.source, d.content_type, d.sha256,
                  d.size, d.page_count, d.document_date, d.document_type, d.uploaded_by,
                  d.attached_to, store::now_iso())
        .run();
    // The blob row was written before the document, so the last id is the document's.
    return c.last_insert_id();
}

// Dismissed and superseded documents match too. The query sets no order, so with several matches
// any one of them may be returned.
std::optional<std::int64_t> case_document_with_content(store::Connection& c, std::int64_t case_id,
                                                       const std::string& sha256) {
    auto st = c.prepare("SELECT id FROM documents WHERE case_id = ? AND sha256 = ? LIMIT 1");
    st.bind_all(case_id, sha256);
    if (!st.step()) return std::nullopt;
    return st.get_int(0);
}

// Dismissed documents are found as well, with the flag set, so the caller decides whether they may
// be used.
std::optional<DocumentRef> find_document(store::Connection& c, std::int64_t id) {
    auto st = c.prepare(
        "SELECT id, case_id, filename, content_type, sha256, source, rendition_sha256, "
        "is_dismissed FROM documents WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    DocumentRef d;
    d.id = st.get_int(0);
    d.case_id = st.get_int(1);
    d.filename = st.get_text(2);
    d.content_type = st.get_text(3);
    d.sha256 = st.get_text(4);
    d.source = st.get_text(5);
    d.rendition_sha256 = st.get_opt_text(6);
    d.dismissed = st.get_int(7) != 0;
    return d;
}

// Columns are read by position, so the SELECT list and the indexes below must change together;
// document_date_source comes last, at 28. An undated document sorts by the first ten characters of
// created_at: one created at 2024-05-03T09:00 ranks as 2024-05-03, above a document dated
// 2024-05-01. Equal days put the higher id first.
std::vector<DocumentRecord> case_documents(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, case_id, filename, original_filename, source, content_type, size, "
        "page_count, created_at, document_date, document_type, ai_doc_class, "
        "confirmed_document_type, classification_confidence, classification_method, "
        "classification_alternatives, text_extracted, has_chunks, has_intelligence, "
        "operational_state, ocr_confidence, extraction_summary, needs_review, review_decision, "
        "superseded_by, is_dismissed, is_junk, skip_reason, document_date_source FROM documents "
        "WHERE case_id = ? AND is_dismissed = 0 AND superseded_by IS NULL "
        "ORDER BY coalesce(document_date, substr(created_at, 1, 10)) DESC, id DESC");
    st.bind(1, case_id);
    std::vector<DocumentRecord> out;
    while (st.step()) {
        DocumentRecord d;
        d.id = st.get_int(0);
        d.case_id = st.get_int(1);
        d.filename = st.get_text(2);
        d.original_filename = st.get_text(3);
        d.source = st.get_text(4);
        d.content_type = st.get_text(5);
        d.size = st.get_int(6);
        d.page_count = st.get_opt_int(7);
        d.created_at = st.get_text(8);
        d.document_date = st.get_opt_text(9);
        d.document_type = st.get_opt_text(10);
        d.ai_doc_class = st.get_opt_text(11);
        d.confirmed_document_type = st.get_opt_text(12);
        // A null stays an empty optional, so an unknown confidence is not taken for a number.
        if (!st.is_null(13)) d.classification_confidence = st.get_double(13);
        d.classification_method = st.get_opt_text(14);
        d.classification_alternatives = st.get_opt_text(15);
        d.text_extracted = st.get_int(16) != 0;
        d.has_chunks = st.get_int(17) != 0;
        d.has_intelligence = st.get_int(18) != 0;
        d.operational_state = st.get_text(19);
        if (!st.is_null(20)) d.ocr_confidence = st.get_double(20);
        d.extraction_summary = st.get_opt_text(21);
        d.needs_review = st.get_int(22) != 0;
        d.review_decision = st.get_opt_text(23);
        d.superseded_by = st.get_opt_int(24);
        d.is_dismissed = st.get_int(25) != 0;
        d.is_junk = st.get_int(26) != 0;
        d.skip_reason = st.get_opt_text(27);
        d.document_date_source = st.get_opt_text(28);
        out.push_back(std::move(d));
    }
    return out;
}

bool belongs_to_case(store::Connection& c, std::int64_t id, std::int64_t case_id) {
    auto st = c.prepare("SELECT 1 FROM documents WHERE id = ? AND case_id = ?");
    st.bind_all(id, case_id);
    return st.step();
}

// Nothing comes back both when there is no row and when the stored text is null.
std::optional<std::string> document_text(store::Connection& c, std::int64_t id) {
    auto st = c.prepare("SELECT text FROM document_texts WHERE document_id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return st.get_opt_text(0);
}

// The confirmed type wins over the assigned one, and that over the classifier's guess. An empty
// string means the document exists without a type, while nothing means there is no such document.
std::optional<std::string> effective_type(store::Connection& c, std::int64_t id) {
    auto st = c.prepare(
        "SELECT coalesce(confirmed_document_type, document_type, ai_doc_class, '') "
        "FROM documents WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

// Same precedence as effective_type, but an untyped document reads as 'unknown'. The document must
// exist.
TypeState type_state(store::Connection& c, std::int64_t id) {
    auto st = c.prepare(
        "SELECT coalesce(confirmed_document_type, document_type, ai_doc_class, 'unknown'), "
        "has_intelligence FROM documents WHERE id = ?");
    st.bind(1, id);
    st.step();
    return {st.get_text(0), st.get_int(1) != 0};
}

// Both type columns get the new value, so readers of either agree. The CASE tests see needs_review
// as it was before the update, although the same statement sets it to 0: a document awaiting
// review is marked corrected with the user and time, and one that was not keeps its review fields.
// This clears only the intelligence flag; correct_type clears the facts.
void confirm_type(store::Connection& c, std::int64_t id, const std::string& type,
                  std::int64_t by_user) {
    c.prepare(
         "UPDATE documents SET document_type = ?, confirmed_document_type = ?, "
         "classification_method = 'manual', classification_confidence = 1.0, "
         "has_intelligence = 0, extraction_summary = NULL, "
         "review_decision = CASE WHEN needs_review = 1 THEN 'corrected' ELSE review_decision END, "
         "reviewed_by = CASE WHEN needs_review = 1 THEN ? ELSE reviewed_by END, "
         "reviewed_at = CASE WHEN needs_review = 1 THEN ? ELSE reviewed_at END, "
         "needs_review = 0 WHERE id = ?")
        .bind_all(type, type, by_user, store::now_iso(), id)
        .run();
}

void save_text(store::Connection& c, std::int64_t id, const std::string& text) {
    c.prepare(
         "INSERT INTO document_texts (document_id, text, extracted_at) VALUES (?, ?, ?) "
         "ON CONFLICT(document_id) DO UPDATE SET text = excluded.text, "
         "extracted_at = excluded.extracted_at")
        .bind_all(id, text, store::now_iso())
        .run();
}

// Stores one run's outcome without overriding a person. Under a confirmed type, the confidence and
// method stay, the review reason is cleared and needs_review becomes 0, though ai_doc_class still
// takes the new guess. Otherwise needs_review is 1 exactly when the outcome has a review reason.
// An existing document_type is kept even when unconfirmed, so the guess only fills a null.
// guessed_type and review_reason are each bound twice, in the order of the placeholders.
void record_extraction(store::Connection& c, std::int64_t id, const ExtractionOutcome& o) {
    c.prepare(
         "UPDATE documents SET text_extracted = ?, has_chunks = ?, "
         "has_intelligence = 0, page_count = ?, ai_doc_class = ?, "
         "classification_confidence = CASE WHEN confirmed_document_type IS NULL THEN ? "
         "ELSE classification_confidence END, "
         "classification_method = CASE WHEN confirmed_document_type IS NULL THEN ? "
         "ELSE classification_method END, classification_alternatives = ?, "
         "document_type = coalesce(confirmed_document_type, document_type, ?), "
         "extraction_summary = ?, operational_state = ?, skip_reason = ?, is_junk = ?, "
         "ocr_confidence = ?, rendition_sha256 = ?, "
         "review_reason = CASE WHEN confirmed_document_type IS NULL THEN ? END, "
         "needs_review = confirmed_document_type IS NULL AND ? IS NOT NULL WHERE id = ?")
        .bind_all(o.text_extracted, o.has_chunks, o.page_count, o.guessed_type, o.confidence,
                  o.method, o.alternatives_json, o.guessed_type, o.summary, o.operational_state,
                  o.skip_reason, o.is_junk, o.ocr_confidence, o.rendition_sha256, o.review_reason,
                  o.review_reason, id)
        .run();
}

// The null test sits in the UPDATE itself, so a date already there is kept, whoever set it.
void set_document_date_if_unset(store::Connection& c, std::int64_t id, const std::string& date) {
    c.prepare("UPDATE documents SET document_date = ? WHERE id = ? AND document_date IS NULL")
        .bind_all(date, id)
        .run();
}

std::optional<std::string> set_person_date(store::Connection& c, std::int64_t id,
                                           std::int64_t case_id, const std::string& date,
                                           std::int64_t by_user) {
    store::Transaction tx(c);
    auto st = c.prepare("SELECT document_date FROM documents WHERE id = ?");
    st.bind(1, id);
    st.step();
    // Taken before the update, as the correction row and the return value need the old date; it is
    // empty when there was none.
    auto previous = st.get_opt_text(0);
    c.prepare(
         "UPDATE documents SET document_date = ?, document_date_source = 'person' WHERE id = ?")
        .bind_all(date, id)
        .run();
    c.prepare(
         "INSERT INTO document_date_corrections (document_id, case_id, old_date, new_date, "
         "user_id, at) VALUES (?, ?, ?, ?, ?, ?)")
        .bind_all(id, case_id, previous, date, by_user, store::now_iso())
        .run();
    tx.commit();
    return previous;
}

// The type, the text flags and the intelligence flag from an earlier run stay as they were.
void mark_processing_failed(store::Connection& c, std::int64_t id, const std::string& summary) {
    c.prepare(
         "UPDATE documents SET operational_state = 'attention_required', "
         "extraction_summary = ?, skip_reason = NULL WHERE id = ?")
        .bind_all(summary, id)
        .run();
}

}  // namespace merid::server::documents
