/*
 * Counts, with one query, the live documents of the given types and sorts them into indexed,
 * waiting and settled without passages. The type names are bound as parameters, so the
 * placeholders and the bind loop must cover the same set.
 */
#include "admin/silo_health_store.hpp"

#include "store/row.hpp"

namespace merid::server::admin {

SiloMaterial silo_material(store::Connection& c, const std::set<std::string>& types) {
    SiloMaterial m;
    if (types.empty()) return m;
    std::string marks;
    // Two types give `?, ?`; the early return keeps an empty set from producing `IN ()`.
    for (std::size_t i = 0; i < types.size(); ++i) marks += i ? ", ?" : "?";
    auto st = c.prepare(
        "SELECT d.id, d.has_chunks, d.skip_reason, d.operational_state, "
        "(SELECT count(*) FROM chunks k WHERE k.document_id = d.id) AS passages FROM documents d "
        "WHERE d.is_dismissed = 0 AND d.is_junk = 0 AND d.superseded_by IS NULL AND "
        "coalesce(d.confirmed_document_type, d.document_type, d.ai_doc_class, '') IN (" +
        marks + ")");
    int i = 1;
    for (const auto& t : types) st.bind(i++, t);
    const store::Row r(st);
    while (st.step()) {
        ++m.documents;
        const auto passages = r.integer("passages");
        if (passages > 0) {
            m.indexed.insert(r.integer("id"));
            m.passages += passages;
        } else if (!r.opt_text("skip_reason") &&
                   r.text("operational_state") != "accepted_terminal") {
            // A document settled without passages raises only `documents`, so the indexed and
            // waiting counts need not add up to it.
            ++m.not_indexed;
        }
    }
    return m;
}

}  // namespace merid::server::admin
