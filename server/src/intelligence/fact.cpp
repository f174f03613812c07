/*
 * Builds the JSON form of a fact for Boost.JSON's value conversion; chunk_id stays out, and the
 * character range appears only inside source_locator.
 */
#include "intelligence/fact.hpp"

namespace merid::server::intelligence {

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Fact& f) {
    boost::json::object loc;
    // A fact carries one page, so both ends of the page range repeat it.
    loc["page_start"] = f.page;
    loc["page_end"] = f.page;
    loc["char_start"] = f.char_start;
    loc["char_end"] = f.char_end;
    boost::json::object o;
    o["key"] = f.key;
    o["value"] = f.value;
    o["normalized_value"] = f.normalized;
    o["document_id"] = f.document_id;
    o["chunk_index"] = f.chunk_index;
    o["page"] = f.page;
    o["quote"] = f.quote;
    o["method"] = f.method;
    o["confidence"] = f.confidence;
    o["source_locator"] = std::move(loc);
    jv = std::move(o);
}

}  // namespace merid::server::intelligence
