#pragma once
// SQL the gateway's document reads need beyond the documents store: where each page lies.

#include <cstdint>
#include <vector>

#include "store/database.hpp"

namespace merid::server::agents {

struct PageRange {
    int page = 0;
    std::int64_t char_start = 0;  // UTF-16 units into the document text
    std::int64_t char_end = 0;
};

// The document's pages in order.
std::vector<PageRange> document_pages(store::Connection& c, std::int64_t document_id);

}  // namespace merid::server::agents
