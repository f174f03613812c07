#pragma once
// A fact read from a case document, with the evidence a citation carries: the document, the
// passage, the page, the character range (UTF-16 units of the document text) and the quote,
// which equals the document text over that range.

#include <boost/json.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace merid::server::intelligence {

// The version of the local rules; a document read at another version is read again.
inline constexpr const char* kExtractorVersion = "rules-2027.01.1";

struct Fact {
    std::string key;         // "accident.height_feet", "injury.diagnosis", "nycrr.pleaded" …
    std::string value;       // as the document says it
    std::string normalized;  // compared across documents: "8", "2023-03-14", "23-1.21"
    std::int64_t document_id = 0;
    std::int64_t chunk_id = 0;
    int chunk_index = 0;
    int page = 0;
    std::int64_t char_start = 0, char_end = 0;
    std::string quote;
    std::string method = "rule";
    double confidence = 0.9;
};

// A document as the extractor reads it: its text, page spans and passages.
struct SourcePassage {
    std::int64_t chunk_id = 0;
    int chunk_index = 0;
    int page = 0;
    std::int64_t char_start = 0, char_end = 0;  // UTF-16 units
};
struct SourceDocument {
    std::int64_t id = 0;
    std::int64_t case_id = 0;
    std::string document_type;
    std::string filename;
    std::string document_date;
    std::string created_at;
    std::string text;  // the document text citations index into
    std::vector<SourcePassage> passages;
};

// The fact JSON the status and snapshot readers share.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Fact& f);

}  // namespace merid::server::intelligence
