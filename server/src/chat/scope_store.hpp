#pragma once
// All SQL that finds the documents a question may draw on.

#include <cstdint>
#include <vector>

#include "auth/access.hpp"
#include "store/database.hpp"

namespace merid::server::chat {

struct ScopeDocument {
    std::int64_t id = 0;
    bool non_operative = false;  // dismissed, junk or superseded
    bool text_extracted = false;
};

// The document, when it exists.
std::vector<ScopeDocument> scope_document(store::Connection& c, std::int64_t id);

// The case's documents.
std::vector<ScopeDocument> case_scope_documents(store::Connection& c, std::int64_t case_id);

// The documents of every case the scope condition admits.
std::vector<ScopeDocument> visible_scope_documents(store::Connection& c,
                                                   const auth::CaseScope& scope);

}  // namespace merid::server::chat
