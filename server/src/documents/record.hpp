#pragma once
// A case document as the case page and the pipeline read it.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace merid::server::documents {

struct DocumentRecord {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string filename;
    std::string original_filename;
    std::string source;
    std::string content_type;
    std::int64_t size = 0;
    std::optional<std::int64_t> page_count;
    std::string created_at;
    std::optional<std::string> document_date;
    // "person" when a user set the date; processing leaves such a date alone.
    std::optional<std::string> document_date_source;
    std::optional<std::string> document_type;
    std::optional<std::string> ai_doc_class;
    std::optional<std::string> confirmed_document_type;
    std::optional<double> classification_confidence;
    std::optional<std::string> classification_method;
    // The classifier's runners-up as stored (a JSON array); anything else reads as none.
    std::optional<std::string> classification_alternatives;
    bool text_extracted = false;
    bool has_chunks = false;
    bool has_intelligence = false;
    std::string operational_state;
    std::optional<double> ocr_confidence;
    std::optional<std::string> extraction_summary;
    bool needs_review = false;
    std::optional<std::string> review_decision;
    std::optional<std::int64_t> superseded_by;
    bool is_dismissed = false;
    bool is_junk = false;
    std::optional<std::string> skip_reason;
};

// Every member is present; an unknown value is JSON null. `document_id` repeats `id`, and
// `classification_alternatives` is always an array.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const DocumentRecord& d);

}  // namespace merid::server::documents
