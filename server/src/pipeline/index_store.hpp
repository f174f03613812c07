#pragma once
// All SQL over a document's pages and passages and their full-text index.

#include <cstdint>
#include <vector>

#include "pipeline/text_layout.hpp"
#include "store/database.hpp"

namespace merid::server::pipeline {

// Replaces the document's page places, passages and their index entries with these.
void replace_passages(store::Connection& c, std::int64_t document_id, std::int64_t case_id,
                      const std::vector<PageSpan>& pages, const std::vector<Passage>& passages);

}  // namespace merid::server::pipeline
