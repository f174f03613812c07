#pragma once
// The local answer writer used when no model provider is configured: it answers only with
// sentences quoted from the retrieved passages, each carrying an inline mention of its source
// ("[Doc #12 ch.3 p.4]"), a direct answer first and the supporting points after it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chat/citation.hpp"
#include "chat/question.hpp"
#include "chat/retrieve.hpp"

namespace merid::server::chat {

struct DocumentInfo {
    std::string filename;
    std::string document_type;
    std::string document_date;  // YYYY-MM-DD or empty
    std::string case_caption;
};

// The direct answer the case's facts and record give, before any passage: see findings.hpp.
struct Findings {
    std::vector<std::string> lead;     // markdown sentences, each with its sources
    std::vector<std::string> support;  // markdown lines quoting the facts the lead rests on
    std::vector<Citation> citations;   // of the lead's facts, in order
    bool answered = false;             // the lead answers the question
    bool gap = false;                  // the lead says the file does not hold (part of) it
};

// A list question across the portfolio: one cited line per matching case.
struct CaseLine {
    std::int64_t case_id = 0;
    std::string group;  // the case's stage, as the list groups it
    bool hot = false;
    std::string text;  // markdown with its sources
    std::vector<Citation> citations;
};
struct PortfolioList {
    std::vector<CaseLine> lines;  // every matching case up to `limit`, by group
    std::size_t searched = 0;     // cases searched: every case the asker sees
    std::size_t matched = 0;      // cases that matched, listed or not
    std::size_t hot = 0;          // of those, the cases marked hot
    std::size_t limit = 0;
    std::vector<std::string> qualifiers;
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
    Findings findings;                  // empty unless the question is about one case
    Subject subject = Subject::None;    // what the question asks about, as classified
    std::optional<PortfolioList> list;  // a list across the portfolio
};

struct Composed {
    std::string markdown;
    std::vector<Citation> citations;
    std::vector<std::int64_t> cited_document_ids;  // distinct, in citation order
    std::vector<PassageLocator> locators;
    std::vector<std::int64_t> case_ids;  // of a portfolio list: the cases it names
};

Composed compose_answer(const ComposeInput& in);

// The citation record of the sentence [s, e) (byte offsets into the passage text) of a passage,
// with its character range in the document (UTF-16 units) and its evidence trace.
Citation citation_record(const Candidate& p, const DocumentInfo& info, std::size_t s, std::size_t e,
                         const std::string& assertion, const ModelRun& run);

// Markdown would read these characters as markup inside a quote: each is escaped.
std::string escape_markdown(const std::string& s);

// How an answer names a source: "Accident Report of 03/14/2023", with the case's caption first
// when `name_case`.
std::string source_label(const DocumentInfo& d, bool name_case);

// Runs of whitespace as one blank, ends trimmed.
std::string collapse(const std::string& s);

// The sentence of a passage that best answers the terms: byte offsets into the passage text.
// The first `primary` terms are the question's own and weigh more than the rest.
std::pair<std::size_t, std::size_t> best_sentence(const std::string& text,
                                                  const std::vector<std::string>& terms,
                                                  std::size_t skip_start = std::string::npos,
                                                  std::size_t primary = std::string::npos);

}  // namespace merid::server::chat
