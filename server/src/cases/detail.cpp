/*
 * Builds the full case record from a series of separate reads over one connection. The case row
 * comes first, because without it there is nothing to attach the lists to and the answer is
 * NotFound. The bucket counts come from the documents already loaded, not from another query.
 */
#include "cases/detail.hpp"

#include "cases/detail_store.hpp"
#include "documents/store.hpp"
#include "notes/store.hpp"

namespace merid::server::cases {

CanonicalTruth canonical_truth(const std::vector<documents::DocumentRecord>& docs) {
    CanonicalTruth t;
    t.received_total = static_cast<std::int64_t>(docs.size());
    // Buckets are seeded with zero and the loop only raises existing keys, so an unknown state
    // adds no bucket.
    t.operational_buckets = {{"complete", 0},
                             {"active", 0},
                             {"attention_required", 0},
                             {"pending_runnable", 0},
                             {"accepted_terminal", 0}};
    for (const auto& d : docs) {
        auto it = t.operational_buckets.find(d.operational_state);
        if (it != t.operational_buckets.end()) ++it->second;
    }
    return t;
}

Result<CaseDetail> case_detail(store::Connection& c, std::int64_t case_id) {
    auto detail = read_case_fields(c, case_id);
    if (!detail) return Error{Errc::NotFound, "Case not found"};
    auto& d = *detail;
    d.documents = documents::case_documents(c, case_id);
    d.canonical_truth = canonical_truth(d.documents);
    d.document_intelligence = document_intelligence(c, case_id);
    d.case_briefing = latest_briefing(c, case_id);
    d.action_items = action_items_of(c, case_id);
    d.notes = notes::notes_of_case(c, case_id);
    d.current_counsel = counsel_of(c, case_id);
    d.field_corrections = corrections_of(c, case_id);
    // `d` is a reference into the optional, so the move is needed to avoid copying the whole
    // record.
    return std::move(d);
}

}  // namespace merid::server::cases
