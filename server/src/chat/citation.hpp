#pragma once
// A citation: the exact sentence of a retrieved passage that supports a claim of an answer, its
// place in the document and how it was found. And the locator a receipt keeps per passage.

#include <boost/json.hpp>
#include <cstdint>
#include <string>

namespace merid::server::chat {

// "Doc #12 ch.3 p.4": how an answer mentions a passage.
std::string mention(std::int64_t document_id, int chunk_index, int page);

// Who wrote the answer a citation belongs to, and from how much context.
struct ModelRun {
    std::string provider, model, route;
    std::int64_t context_tokens = 0;
};

// A character range (UTF-16 units) of the document's text on one page.
struct SourceLocator {
    int page = 0;
    std::int64_t char_start = 0;
    std::int64_t char_end = 0;
};

struct Citation {
    std::int64_t document_id = 0;
    int chunk_index = 0;
    int page = 0;
    std::int64_t chunk_id = 0;  // the passage row
    std::string filename;
    std::string document_type;
    std::string document_date;  // YYYY-MM-DD, or empty when unknown
    std::string quote;          // exactly the document's text at `locator`
    std::string snippet;        // the passage, whitespace collapsed, cut at 600 bytes
    SourceLocator locator;
    double rerank_score = 0;          // 0–1, three decimals
    double retrieval_confidence = 0;  // 0–1, two decimals
    ModelRun run;
    std::string assertion;  // the claim the quote supports
};

// A passage an answer drew on, with the page the answer named for it.
struct PassageLocator {
    std::int64_t document_id = 0;
    int chunk_index = 0;
    int claimed_page = 0;
};

// An unknown document date is JSON null; the locator appears as `source_locator` and again in
// the evidence trace.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Citation& c);
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const PassageLocator& l);

}  // namespace merid::server::chat
