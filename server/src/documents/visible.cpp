/*
 * Loads the row before checking access, because the check needs the document's case_id, and
 * answers both failures with one identical error.
 */
#include "documents/visible.hpp"

#include "auth/access.hpp"

namespace merid::server::documents {

Result<DocumentRef> visible_document(store::Connection& c, const http::Principal& who,
                                     std::int64_t id) {
    auto d = find_document(c, id);
    if (!d || !auth::can_see_case(c, who, d->case_id)) {
        return Error{Errc::NotFound, "Document not found"};
    }
    return std::move(*d);
}

}  // namespace merid::server::documents
