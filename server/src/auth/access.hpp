#pragma once
// Who sees which case — the one place this rule lives. An `admin` (the operator's enterprise
// administrator) sees every case. Every other user sees the cases granted to their firm, the
// cases granted to them directly, and the cases they are assigned to; nothing else.

#include <cstdint>
#include <string>
#include <vector>

#include "http/message.hpp"
#include "store/database.hpp"

namespace merid::server::auth {

// A SQL condition over a `cases` row aliased `alias`, with its parameters in order. The text is
// fixed per role and firm membership; only the bound values vary.
struct CaseScope {
    std::string condition;
    std::vector<std::int64_t> params;

    // Binds the parameters starting at `first_index`; returns the next free index.
    int bind(store::Statement& st, int first_index) const;
};

CaseScope case_scope(const http::Principal& who, const std::string& alias = "c");

bool can_see_case(store::Connection& c, const http::Principal& who, std::int64_t case_id);

// The case id of the request's `{case_id}` when the caller may see that case; otherwise fails
// NotFound "Case not found" (an invisible case is not told apart from an unknown one).
std::int64_t visible_case_id(store::Connection& c, const http::Request& req);

}  // namespace merid::server::auth
