/*
 * Proposes up to three follow-up questions that the documents in scope could answer. It collects
 * the document types present, fills the claimant and carrier into a fixed list of ideas, then
 * walks that list in order. An idea is kept when its document type is present and the question
 * just asked does not already mention its subject.
 */
#include "chat/suggestions.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "chat/store.hpp"
#include "documents/store.hpp"

namespace merid::server::chat {

namespace json = boost::json;

namespace {

std::string lower(std::string s) {
    // The unsigned char parameter matters because std::tolower is undefined for negative values,
    // which plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

}  // namespace

json::array follow_up_suggestions(store::Connection& c, const std::set<std::int64_t>& documents,
                                  const std::string& asked, std::optional<std::int64_t> case_id) {
    std::map<std::string, int> types;
    for (auto id : documents) {
        if (auto type = documents::effective_type(c, id)) ++types[*type];
        // Stops the per-document lookups once 41 distinct types have been seen. Only the presence
        // of a type is used below, not its count.
        if (types.size() > 40) break;
    }
    // These defaults keep the wording usable without a case: the claimant stays generic and an
    // empty carrier selects the tender question that names none.
    std::string claimant = "the claimant", carrier;
    if (case_id) {
        if (auto name = claimant_name(c, *case_id)) claimant = *name;
        carrier = other_carrier(c, *case_id).value_or("");
    }
    struct Idea {
        const char* type;
        std::string question;
    };
    // List order is priority, because the loop stops at three: with all types present, later
    // entries appear only when earlier ones are skipped.
    const std::vector<Idea> ideas = {
        {"ebt_plaintiff", "What did " + claimant + " testify about how the accident happened?"},
        {"ebt_defendant", "What did the superintendent say about the safety devices on site?"},
        {"accident_report", "What does the accident report give as the cause of the fall?"},
        {"bill_of_particulars",
         "Which injuries and Industrial Code sections does the bill of particulars claim?"},
        {"medical_record", "What treatment has " + claimant + " received so far?"},
        {"verified_complaint", "Which Labor Law sections does the complaint plead?"},
        {"decision_and_order", "What did the court decide on the summary judgment motion?"},
        {"subcontract", "What does the subcontract require for indemnification and insurance?"},
        {"tender_letter", carrier.empty() ? std::string("Where does the tender of defense stand?")
                                          : "Where does the tender to " + carrier + " stand?"},
        {"insurance_policy", "What are the limits and the policy period of the liability policy?"},
        {"disclaimer_letter", "On what ground was coverage disclaimed?"},
    };
    const auto asked_lower = lower(asked);
    json::array out;
    for (const auto& idea : ideas) {
        if (!types.count(idea.type)) continue;
        // Skip a suggestion whose subject the question already names.
        const auto first_word =
            lower(std::string(idea.type).substr(0, std::string(idea.type).find('_')));
        // For medical_record the word is "medical", so a question about medical bills suppresses
        // that idea. Words of three letters or fewer do not count: "ebt" never suppresses the two
        // testimony ideas.
        if (asked_lower.find(first_word) != std::string::npos && first_word.size() > 3) continue;
        out.emplace_back(idea.question);
        if (out.size() == 3) break;
    }
    return out;
}

}  // namespace merid::server::chat
