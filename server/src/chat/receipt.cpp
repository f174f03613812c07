/*
 * Records what an answer was drawn from and turns that record into JSON. make_receipt() gathers
 * the cases, documents, citations and counts from the resolved scope, the passages and the
 * composed answer. The two tag_invoke() overloads are what Boost.JSON's value_from() picks up for
 * these types, and the receipt's conversion uses the disclosure's for its nested object.
 */
#include "chat/receipt.hpp"

#include <set>

#include "util/crypto.hpp"

namespace merid::server::chat {

namespace json = boost::json;

Receipt make_receipt(const ResolvedScope& scope, const std::vector<Candidate>& passages,
                     const Composed& composed) {
    std::set<std::int64_t> contributing;
    if (scope.case_id && scope.response_scope != "cross_portfolio") {
        contributing.insert(*scope.case_id);
    } else if (!composed.case_ids.empty()) {
        contributing.insert(composed.case_ids.begin(), composed.case_ids.end());
    } else {
        // Each cited document is traced to its case through the passages; a cited document without
        // a passage here adds no case.
        for (const auto& p : passages) {
            for (auto id : composed.cited_document_ids) {
                if (id == p.document_id) contributing.insert(p.case_id);
            }
        }
    }
    Receipt r;
    r.response_scope = scope.response_scope;
    // An answer from the case's facts cites passages retrieval may not have returned.
    r.source_hit_state = !composed.citations.empty() ? "cited"
                         : passages.empty()          ? "no_usable_sources"
                                                     : "uncited";
    r.case_id = scope.case_id;
    // Copied out of a set, so the ids are ascending and without duplicates.
    r.contributing_case_ids.assign(contributing.begin(), contributing.end());
    r.effective_document_ids.assign(scope.effective.begin(), scope.effective.end());
    r.cited_document_ids = composed.cited_document_ids;
    r.locators = composed.locators;
    // The hash covers the markdown exactly as composed; changing even a space afterwards breaks
    // the match.
    r.answer_sha256 = util::sha256_hex(composed.markdown);
    r.disclosure.rejected_count = scope.rejected_count;
    r.disclosure.non_operative_count = scope.non_operative_count;
    r.disclosure.empty_text_document_ids = scope.empty_text;
    return r;
}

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
    // The key is written even without a case, so a reader finds null and not a gap.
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
