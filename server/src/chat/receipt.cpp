#include "chat/receipt.hpp"

namespace merid::server::chat {

namespace json = boost::json;

void tag_invoke(json::value_from_tag, json::value& jv, const ScopeDisclosure& d) {
    json::object o;
    o["rejected_count"] = d.rejected_count;
    o["non_operative_count"] = d.non_operative_count;
    o["empty_text_document_ids"] = json::value_from(d.empty_text_document_ids);
    o["budget_omitted_document_ids"] = json::array();
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const Receipt& r) {
    json::object o;
    o["schema"] = "chat_provenance.v1";
    o["record_type"] = "modeled";
    o["response_scope"] = r.response_scope;
    o["source_hit_state"] = r.source_hit_state;
    o["case_id"] = r.case_id ? json::value(*r.case_id) : json::value(nullptr);
    o["contributing_case_ids"] = json::value_from(r.contributing_case_ids);
    o["effective_document_ids"] = json::value_from(r.effective_document_ids);
    o["cited_document_ids"] = json::value_from(r.cited_document_ids);
    o["locators"] = json::value_from(r.locators);
    o["answer_sha256"] = r.answer_sha256;
    o["scope_disclosure"] = json::value_from(r.disclosure);
    jv = std::move(o);
}

}  // namespace merid::server::chat
