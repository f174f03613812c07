#pragma once
// Which case a document's text names. Each case is scored by what of it the text carries: its
// court index number, its claimant, its parties and its date of loss; the passage of the
// strongest sign is kept as the evidence. Text naming an index number of no case at all names a
// case outside the portfolio.

#include <optional>
#include <string>
#include <vector>

#include "pipeline/intake/store.hpp"
#include "pipeline/text_layout.hpp"

namespace merid::server::pipeline::intake {

struct Evidence {
    int page = 0;
    std::int64_t char_start = 0, char_end = 0;  // UTF-16 units into the document text
    std::string quote;                          // the text there
};

struct CaseScore {
    std::int64_t case_id = 0;
    double score = 0;  // 0..1
    std::optional<Evidence> evidence;
};

struct MatchVerdict {
    enum class Kind { Target, OtherCase, OutsidePortfolio } kind = Kind::Target;
    std::optional<CaseScore> match;    // OtherCase: the case it names
    std::optional<Evidence> evidence;  // OtherCase and OutsidePortfolio
};

// The score of one case over the text.
CaseScore score_case(const DocumentText& text, const CaseFacts& c);

// The verdict over the target case and the owner's other cases: another case scoring at least
// kMatchThreshold and above the target takes it; an index number that is no case's, when the
// target does not score, puts it outside the portfolio; otherwise it stays with the target.
MatchVerdict match_text(const DocumentText& text, const CaseFacts& target,
                        const std::vector<CaseFacts>& others);

inline constexpr double kMatchThreshold = 0.5;

}  // namespace merid::server::pipeline::intake
