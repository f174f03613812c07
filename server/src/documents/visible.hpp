#pragma once
// A document as its caller may see it.

#include <cstdint>

#include "documents/store.hpp"
#include "http/message.hpp"
#include "util/result.hpp"

namespace merid::server::documents {

// The document when the caller may see its case; otherwise NotFound, so another firm's
// documents are indistinguishable from missing ones.
Result<DocumentRef> visible_document(store::Connection& c, const http::Principal& who,
                                     std::int64_t id);

}  // namespace merid::server::documents
