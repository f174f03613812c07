/*
 * Reads where each page of one document lies, in page order, which run_read needs to stop at the
 * first page past its window.
 */
#include "agents/pages_store.hpp"

namespace merid::server::agents {

std::vector<PageRange> document_pages(store::Connection& c, std::int64_t document_id) {
    auto st = c.prepare(
        "SELECT page, char_start, char_end FROM document_pages WHERE document_id = ? ORDER BY "
        "page");
    st.bind(1, document_id);
    std::vector<PageRange> out;
    while (st.step()) {
        out.push_back({static_cast<int>(st.get_int(0)), st.get_int(1), st.get_int(2)});
    }
    return out;
}

}  // namespace merid::server::agents
