/*
 * Compares what an answer's citations say about the judge and county with what the case record
 * holds, and returns the differences as proposals. Each quote is searched for a judge's name by
 * pattern and for a county through county_in_text, and both sides are normalised before they are
 * compared. Nothing here writes to the record; the proposals are only returned, with a JSON form
 * for the interface.
 */
#include "chat/proposals.hpp"

#include <cctype>
#include <map>
#include <optional>
#include <regex>

#include "chat/store.hpp"
#include "util/crypto.hpp"
#include "util/ny_county.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

// Runs of whitespace as one blank, lower case: how two spellings of one name compare.
std::string folded(const std::string& s) {
    // Leading blanks are dropped because out is still empty, and a trailing one is popped at the
    // end: "  Hon.  Jane DOE " becomes "hon. jane doe".
    std::string out;
    for (char ch : s) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

std::optional<std::string> county_in_text(const std::string& text) {
    // "COUNTY OF NEW YORK, ss.": the longest run of the leading words that is a county.
    static const std::regex heading(R"(county of ([a-z][a-z.]*(?:[ \t]+[a-z][a-z.]*){0,2}))",
                                    std::regex::icase);
    // "Kings County", "New York County": the longest run of the words before it.
    static const std::regex trailing(R"(((?:[a-z][a-z.]*[ \t]+){1,3})county\b)", std::regex::icase);
    std::smatch m;
    // Only the first "county of" is tried; if no run of its words is a county, the search falls
    // through to the "... County" form.
    if (std::regex_search(text, m, heading)) {
        const auto words = m[1].str();
        // Drops words from the right: "county of Kings being duly" captures "Kings being duly",
        // then tries "Kings being" and "Kings". The longest run goes first so that a two-word name
        // is tried whole.
        for (auto end = words.size(); end != std::string::npos && end > 0;
             end = words.find_last_of(" \t", end - 1)) {
            if (auto county = util::canonical_ny_county(words.substr(0, end))) return county;
        }
    }
    for (std::sregex_iterator it(text.begin(), text.end(), trailing), stop; it != stop; ++it) {
        const auto words = (*it)[1].str();
        // Drops words from the left, since the name sits next to "County": "in New York County"
        // tries "in New York", then "New York". Unlike the heading form, every match in the text
        // gets its turn.
        for (std::size_t start = 0; start != std::string::npos && start < words.size();) {
            if (auto county = util::canonical_ny_county(words.substr(start))) return county;
            start = words.find_first_of(" \t", start);
            if (start != std::string::npos) start = words.find_first_not_of(" \t", start);
        }
    }
    return std::nullopt;
}

std::vector<CorrectionProposal> correction_proposals(store::Connection& c, std::int64_t case_id,
                                                     const std::vector<Citation>& citations) {
    static const std::regex judge(R"(Hon\. [A-Z][a-z]+(?: [A-Z]\.)? [A-Z][A-Za-z'\-]+)");
    const auto facts = case_facts(c, case_id);
    if (!facts) return {};
    // A missing value becomes an empty string, which the loop below reads as nothing to
    // contradict.
    std::map<std::string, std::string> current = {
        {"assigned_judge", facts->assigned_judge.value_or("")},
        {"county", facts->county.value_or("")}};
    std::vector<CorrectionProposal> out;
    const auto propose = [&](const char* field, const std::string& now, const std::string& value,
                             const Citation& cit) {
        // Filled by position, so this order must follow the fields of CorrectionProposal; swapping
        // two of the strings would still compile.
        out.push_back({util::uuid_v4(), field, now, value, cit.document_id, cit.quote,
                       "The cited " + cit.filename + " gives " + value +
                           ", but the case record says " + now + "."});
    };
    // Each flag is set only when a proposal is made, so a citation that agrees with the record
    // does not stop a later one from contradicting it.
    bool judge_done = false, county_done = false;
    for (const auto& cit : citations) {
        std::smatch m;
        if (!judge_done && !current["assigned_judge"].empty() &&
            std::regex_search(cit.quote, m, judge)) {
            const auto& now = current["assigned_judge"];
            // Folding is for the comparison only; the proposal carries both names as they were
            // written.
            if (folded(now) != folded(m[0].str())) {
                propose("assigned_judge", now, m[0].str(), cit);
                judge_done = true;
            }
        }
        if (!county_done && !current["county"].empty()) {
            // Compared as counties: "COUNTY OF NEW YORK" agrees with "New York", "Kings County"
            // with "Kings"; a recorded value that is no county is shown as it stands.
            if (const auto value = county_in_text(cit.quote)) {
                const auto& recorded = current["county"];
                const auto now = util::canonical_ny_county(recorded).value_or(recorded);
                if (now != *value) {
                    propose("county", now, *value, cit);
                    county_done = true;
                }
            }
        }
    }
    return out;
}

void tag_invoke(json::value_from_tag, json::value& jv, const CorrectionProposal& p) {
    json::object o;
    o["proposal_id"] = p.proposal_id;
    o["field"] = p.field;
    o["current_value"] = p.current_value;
    o["corrected_value"] = p.corrected_value;
    o["source_document_id"] = p.source_document_id;
    o["source_quote"] = p.source_quote;
    o["rationale"] = p.rationale;
    jv = std::move(o);
}

}  // namespace merid::server::chat
