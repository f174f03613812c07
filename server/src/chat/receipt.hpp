#pragma once
// The receipt of an answer: what scope it drew on, what it cited and a hash of its text, so a
// reader can check later what the answer was made from.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chat/citation.hpp"
#include "chat/compose.hpp"
#include "chat/scope.hpp"

namespace merid::server::chat {

// What of the asked-for scope the answer could not draw on.
struct ScopeDisclosure {
    std::int64_t rejected_count = 0;       // selected documents outside the case
    std::int64_t non_operative_count = 0;  // dismissed, junk or superseded
    std::vector<std::int64_t> empty_text_document_ids;
};

struct Receipt {
    std::string response_scope;    // within_case | selected_documents | cross_portfolio
    std::string source_hit_state;  // cited | uncited | no_usable_sources
    std::optional<std::int64_t> case_id;
    std::vector<std::int64_t> contributing_case_ids;
    std::vector<std::int64_t> effective_document_ids;
    std::vector<std::int64_t> cited_document_ids;
    std::vector<PassageLocator> locators;
    std::string answer_sha256;
    ScopeDisclosure disclosure;
};

// The receipt of the answer as written from these passages within the scope. The cases that
// contributed are the asked-for case, or across the portfolio the cases a list names, else those
// of the cited documents.
Receipt make_receipt(const ResolvedScope& scope, const std::vector<Candidate>& passages,
                     const Composed& composed);

// `budget_omitted_document_ids` is always empty: every document in scope is searched.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const ScopeDisclosure& d);
// Schema "chat_provenance.v1"; no case is JSON null.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Receipt& r);

}  // namespace merid::server::chat
