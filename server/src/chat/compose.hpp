#pragma once
// The local answer writer used when no model provider is configured: it answers only with
// sentences quoted from the retrieved passages, each carrying an inline mention of its source
// ("[Doc #12 ch.3 p.4]"), a direct answer first and the supporting points after it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chat/citation.hpp"
#include "chat/retrieve.hpp"

namespace merid::server::chat {

struct DocumentInfo {
    std::string filename;
    std::string document_type;
    std::string document_date;  // YYYY-MM-DD or empty
    std::string case_caption;
};

struct ComposeInput {
    std::string question;
    std::vector<std::string> terms;
    std::vector<Candidate> passages;  // best first
    std::map<std::int64_t, DocumentInfo> documents;
    bool full = false;        // "full" mode: more passages, two sentences each
    bool name_cases = false;  // across the portfolio: say which case a source is from
    std::string model = "merid-extractive-1";
    std::string provider = "local";
    std::string route = "local_extractive";
    std::int64_t context_tokens = 0;
};

struct Composed {
    std::string markdown;
    std::vector<Citation> citations;
    std::vector<std::int64_t> cited_document_ids;  // distinct, in citation order
    std::vector<PassageLocator> locators;
};

Composed compose_answer(const ComposeInput& in);

// The citation record of the sentence [s, e) (byte offsets into the passage text) of a passage,
// with its character range in the document (UTF-16 units) and its evidence trace.
Citation citation_record(const Candidate& p, const DocumentInfo& info, std::size_t s, std::size_t e,
                         const std::string& assertion, const ModelRun& run);

// Runs of whitespace as one blank, ends trimmed.
std::string collapse(const std::string& s);

// The sentence of a passage that best answers the terms: byte offsets into the passage text.
// The first `primary` terms are the question's own and weigh more than the rest.
std::pair<std::size_t, std::size_t> best_sentence(const std::string& text,
                                                  const std::vector<std::string>& terms,
                                                  std::size_t skip_start = std::string::npos,
                                                  std::size_t primary = std::string::npos);

}  // namespace merid::server::chat
