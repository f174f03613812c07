#include "chat/proposals.hpp"

#include <cctype>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "chat/store.hpp"
#include "util/crypto.hpp"
#include "util/ny_county.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

// A case field a cited passage can contradict, found by pattern.
struct FieldPattern {
    const char* field;
    std::regex pattern;
};

// The county a "COUNTY OF ..." heading names: the longest run of its leading words that is one
// of the state's counties ("NEW YORK, ss." is New York, "KINGS SS" is Kings).
std::optional<std::string> county_named(const std::string& words) {
    for (auto end = words.size(); end != std::string::npos && end > 0;
         end = words.rfind(' ', end - 1)) {
        if (auto county = util::canonical_ny_county(words.substr(0, end))) return county;
    }
    return std::nullopt;
}

}  // namespace

std::vector<CorrectionProposal> correction_proposals(store::Connection& c, std::int64_t case_id,
                                                     const std::vector<Citation>& citations) {
    static const std::vector<FieldPattern> patterns = {
        {"assigned_judge", std::regex(R"(Hon\. [A-Z][a-z]+(?: [A-Z]\.)? [A-Z][A-Za-z'\-]+)")},
        {"county", std::regex(R"(COUNTY OF ([A-Z][A-Z.]*(?: [A-Z][A-Z.]*){0,2}))")},
    };
    const auto facts = case_facts(c, case_id);
    if (!facts) return {};
    std::map<std::string, std::string> current = {
        {"assigned_judge", facts->assigned_judge.value_or("")},
        {"county", facts->county.value_or("")}};
    std::vector<CorrectionProposal> out;
    std::set<std::string> proposed;
    for (const auto& cit : citations) {
        for (const auto& p : patterns) {
            std::smatch m;
            if (proposed.count(p.field) || !std::regex_search(cit.quote, m, p.pattern)) continue;
            std::string value = m.size() > 1 && m[1].matched ? m[1].str() : m[0].str();
            std::string now = current[p.field];
            if (std::string(p.field) == "county") {
                auto county = county_named(value);
                if (!county) continue;
                value = std::move(*county);
                now = util::canonical_ny_county(now).value_or(now);
            }
            if (now.empty() || now == value) continue;
            out.push_back({util::uuid_v4(), p.field, now, value, cit.document_id, cit.quote,
                           "The cited " + cit.filename + " gives " + value +
                               ", but the case record says " + now + "."});
            proposed.insert(p.field);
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
