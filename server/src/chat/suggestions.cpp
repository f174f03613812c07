#include "chat/suggestions.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace merid::server::chat {

namespace json = boost::json;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

}  // namespace

json::array follow_up_suggestions(store::Connection& c, const std::set<std::int64_t>& documents,
                                  const std::string& asked, std::optional<std::int64_t> case_id) {
    std::map<std::string, int> types;
    auto st = c.prepare(
        "SELECT coalesce(confirmed_document_type, document_type, ai_doc_class, '') FROM documents "
        "WHERE id = ?");
    for (auto id : documents) {
        st.bind(1, id);
        if (st.step()) ++types[st.get_text(0)];
        st.reset();
        if (types.size() > 40) break;
    }
    std::string claimant = "the claimant", carrier;
    if (case_id) {
        auto cs = c.prepare("SELECT claimant_name FROM cases WHERE id = ?");
        cs.bind(1, *case_id);
        if (cs.step() && !cs.is_null(0)) claimant = cs.get_text(0);
        auto cov = c.prepare(
            "SELECT carrier FROM coverages WHERE case_id = ? AND coverage_basis != 'named_insured' "
            "AND carrier IS NOT NULL LIMIT 1");
        cov.bind(1, *case_id);
        if (cov.step()) carrier = cov.get_text(0);
    }
    struct Idea {
        const char* type;
        std::string question;
    };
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
        if (asked_lower.find(first_word) != std::string::npos && first_word.size() > 3) continue;
        out.emplace_back(idea.question);
        if (out.size() == 3) break;
    }
    return out;
}

}  // namespace merid::server::chat
