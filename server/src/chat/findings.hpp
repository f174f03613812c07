#pragma once
// The direct answer to a question about one case, written from what the case already knows:
// the facts read from its documents (each with its quote and place) and the case record (cited
// as "case record", with who last corrected the field). One or two sentences lead; the quotes
// that support them follow. When neither holds the answer it says so, and what the file holds.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chat/citation.hpp"
#include "chat/compose.hpp"
#include "chat/question.hpp"
#include "chat/store.hpp"
#include "intelligence/fact.hpp"

namespace merid::server::chat {

// What one case holds for an answer; only facts of documents in the answer's scope.
struct CaseMaterial {
    CaseRecord record;
    std::vector<intelligence::Fact> facts;
    std::map<std::int64_t, DocumentInfo> documents;  // every document in scope of the case
    std::vector<OpenItem> open_items;
    std::string today;  // YYYY-MM-DD: court dates before it are past
};

// Nothing (neither answered nor gap) for a question of no known subject, or of one the facts
// and record cannot speak to (then the passages answer alone).
Findings case_findings(const Question& q, const CaseMaterial& m, const ModelRun& run);

// One cited line about the case for a list across the portfolio: the facts of the case that
// hold every qualifier, or nothing when they do not.
std::optional<CaseLine> list_line(const Question& q, const CaseMaterial& m, const ModelRun& run);

// Whether a passage's text speaks to the subject at all (names a height, an employer, a
// tender …): a gap is not claimed while the retrieved passages do.
bool passage_speaks_to(Subject s, const std::string& text);

// The citation of a fact: its quote, place and evidence trace; the snippet is the quote until
// the passage is filled in.
Citation fact_citation(const intelligence::Fact& f, const CaseMaterial& m, const ModelRun& run);

// "March 14, 2023" for "2023-03-14"; other text as it is.
std::string long_date(const std::string& iso);

}  // namespace merid::server::chat
