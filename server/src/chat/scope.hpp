#pragma once
// The documents a question may draw on: the asked-for scope narrowed to what the asker may see
// and what holds usable text.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chat/request.hpp"
#include "http/message.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::chat {

struct ResolvedScope {
    std::string response_scope;  // within_case | selected_documents | cross_portfolio
    std::optional<std::int64_t> case_id;
    std::set<std::int64_t> effective;  // documents the answer may draw on
    std::vector<std::int64_t> scoped;  // the documents the asker selected, as given
    std::int64_t rejected_count = 0;   // selected documents outside the case
    std::int64_t non_operative_count = 0;
    std::vector<std::int64_t> empty_text;
};

// NotFound for a case or conversation the asker may not see.
Result<ResolvedScope> resolve_scope(store::Connection& c, const http::Principal& who,
                                    const ChatRequest& r);

}  // namespace merid::server::chat
