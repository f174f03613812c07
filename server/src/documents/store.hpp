#pragma once
// All SQL over document rows, their blobs and their extracted text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "documents/record.hpp"
#include "store/database.hpp"

namespace merid::server::documents {

struct NewDocument {
    std::int64_t case_id = 0;
    std::string filename;
    std::string original_filename;
    std::string source = "Manual_Upload";
    std::string content_type = "application/pdf";
    std::string sha256;
    std::int64_t size = 0;
    std::optional<std::int64_t> page_count;
    std::optional<std::string> document_date;
    std::optional<std::string> document_type;
    std::optional<std::int64_t> uploaded_by;
    std::optional<std::int64_t> attached_to;  // the document that carried this one
};

// What serving or processing a document needs to know of it.
struct DocumentRef {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    std::string content_type;
    std::string sha256;
    std::string source;
    std::optional<std::string> rendition_sha256;  // searchable PDF of a scan, when made
    bool dismissed = false;
};

// Records the blob (once) and a document row; returns the document id.
std::int64_t insert_document(store::Connection& c, const NewDocument& d);

// Records the blob once (its bytes already in the file store).
void record_blob(store::Connection& c, const std::string& sha256, std::int64_t size);

// A document of the case with these bytes, or nothing.
std::optional<std::int64_t> case_document_with_content(store::Connection& c, std::int64_t case_id,
                                                       const std::string& sha256);

// The document, or nothing when no row has this id.
std::optional<DocumentRef> find_document(store::Connection& c, std::int64_t id);

// The case's documents, dismissed and superseded ones left out, newest document date (else
// upload day) first.
std::vector<DocumentRecord> case_documents(store::Connection& c, std::int64_t case_id);

// True when the document exists and belongs to the case.
bool belongs_to_case(store::Connection& c, std::int64_t id, std::int64_t case_id);

// The extracted text, or nothing when none was stored.
std::optional<std::string> document_text(store::Connection& c, std::int64_t id);

// The type a person confirmed, else the recorded type, else the classifier's; "" when none.
std::optional<std::string> effective_type(store::Connection& c, std::int64_t id);

struct TypeState {
    std::string type;  // as effective_type, "unknown" when none
    bool has_intelligence = false;
};

// The document's type and whether intelligence was derived under it; the row must exist.
TypeState type_state(store::Connection& c, std::int64_t id);

// Sets the type a person confirmed and drops the intelligence derived under the old one; the
// classifier's own record (ai_doc_class, alternatives) stays. A document waiting for review
// leaves the queue with the decision `corrected`, by `by_user`, now.
void confirm_type(store::Connection& c, std::int64_t id, const std::string& type,
                  std::int64_t by_user);

// Stores (replacing) the document's extracted text.
void save_text(store::Connection& c, std::int64_t id, const std::string& text);

struct ExtractionOutcome {
    bool text_extracted = false;
    bool has_chunks = false;
    std::int64_t page_count = 0;
    std::string guessed_type;
    double confidence = 0;
    std::string method;
    std::string alternatives_json;
    std::string summary;
    std::string operational_state;
    std::optional<std::string> skip_reason;
    bool is_junk = false;
    std::optional<double> ocr_confidence;         // 0..1, for OCR'd documents
    std::optional<std::string> rendition_sha256;  // its blob already recorded
    std::optional<std::string> review_reason;     // set: the type waits for a person
};

// Records a processing run on the row. A confirmed type outranks the guess: the guess is kept
// as the classifier's record while the type, its confidence and its method stay, and the
// document does not wait for review.
void record_extraction(store::Connection& c, std::int64_t id, const ExtractionOutcome& o);

// Sets the date a person chose (source "person", which processing never overwrites) and records
// who, when, the old and the new date, in one transaction; gives the old date. The row must exist.
std::optional<std::string> set_person_date(store::Connection& c, std::int64_t id,
                                           std::int64_t case_id, const std::string& date,
                                           std::int64_t by_user);

// Sets the document date unless one is already set (by a person or an earlier run).
void set_document_date_if_unset(store::Connection& c, std::int64_t id, const std::string& date);

// Marks the document as needing attention after its processing failed for good; the failure
// replaces the skip reason of an earlier run.
void mark_processing_failed(store::Connection& c, std::int64_t id, const std::string& summary);

}  // namespace merid::server::documents

// The demo seed names these by their former home.
namespace merid::server::store {
using documents::insert_document;
using documents::NewDocument;
}  // namespace merid::server::store
