/*
 * Builds the JSON object for a case document from a filled record, without touching the database.
 * json::value_from reaches the conversion through tag_invoke, and two helpers settle what absent
 * or malformed stored values become.
 */
#include "documents/record.hpp"

namespace merid::server::documents {

namespace json = boost::json;

namespace {

// Only an absent value becomes null: a stored 0 or empty string is kept as it is, so a reader can
// tell unknown from zero.
template <class T>
json::value or_null(const std::optional<T>& v) {
    if (!v) return nullptr;
    return json::value_from(*v);
}

// The error code overload keeps malformed text from throwing, so one bad value does not fail the
// whole record. Stored [1,2] comes out as that array, while {"a":1}, broken text and an absent
// value give [].
json::array alternatives(const std::optional<std::string>& stored) {
    if (!stored) return {};
    boost::system::error_code ec;
    auto parsed = json::parse(*stored, ec);
    if (ec || !parsed.is_array()) return {};
    return std::move(parsed.as_array());
}

}  // namespace

void tag_invoke(json::value_from_tag, json::value& jv, const DocumentRecord& d) {
    json::object o;
    o["id"] = d.id;
    o["document_id"] = d.id;
    o["case_id"] = d.case_id;
    o["filename"] = d.filename;
    o["original_filename"] = d.original_filename;
    o["source"] = d.source;
    o["content_type"] = d.content_type;
    o["size"] = d.size;
    o["page_count"] = or_null(d.page_count);
    o["created_at"] = d.created_at;
    o["document_date"] = or_null(d.document_date);
    o["document_date_source"] = or_null(d.document_date_source);
    o["document_type"] = or_null(d.document_type);
    o["ai_doc_class"] = or_null(d.ai_doc_class);
    o["confirmed_document_type"] = or_null(d.confirmed_document_type);
    o["classification_confidence"] = or_null(d.classification_confidence);
    o["classification_method"] = or_null(d.classification_method);
    o["classification_alternatives"] = alternatives(d.classification_alternatives);
    o["text_extracted"] = d.text_extracted;
    o["has_chunks"] = d.has_chunks;
    o["has_intelligence"] = d.has_intelligence;
    o["operational_state"] = d.operational_state;
    o["ocr_confidence"] = or_null(d.ocr_confidence);
    o["extraction_summary"] = or_null(d.extraction_summary);
    o["needs_review"] = d.needs_review;
    o["review_decision"] = or_null(d.review_decision);
    o["superseded_by"] = or_null(d.superseded_by);
    o["is_dismissed"] = d.is_dismissed;
    o["is_junk"] = d.is_junk;
    o["skip_reason"] = or_null(d.skip_reason);
    jv = std::move(o);
}

}  // namespace merid::server::documents
