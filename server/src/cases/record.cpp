/*
 * Writes the portfolio's view of a case, and the count of documents since its briefing, as JSON.
 * put_identity is shared with the full case record, so a change to it reaches both.
 */
#include "cases/record.hpp"

#include "util/json_fields.hpp"

namespace merid::server::cases {

using util::put_present;

void put_identity(boost::json::object& o, const CaseIdentity& c) {
    o["id"] = c.id;
    put_present(o, "case_caption", c.case_caption);
    put_present(o, "claimant_name", c.claimant_name);
    put_present(o, "nyscef_index_number", c.nyscef_index_number);
    put_present(o, "court", c.court);
    put_present(o, "county", c.county);
    put_present(o, "operating_entity", c.operating_entity);
    put_present(o, "accident_date", c.accident_date);
    // An undecided priority leaves the member out, while a decided `false` is sent, so a client
    // can tell the two apart.
    put_present(o, "is_priority", c.is_priority);
}

void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const CaseListRecord& r) {
    auto& o = jv.emplace_object();
    put_identity(o, r.identity);
    put_present(o, "last_docket_count", r.last_docket_count);
    put_present(o, "defense_firm", r.defense_firm);
    put_present(o, "case_status", r.case_status);
    put_present(o, "case_stage", r.case_stage);
    o["doc_count"] = r.doc_count;
    o["docket_entry_count"] = r.docket_entry_count;
}

// `has_briefing` separates a count of 0 because nothing arrived from a count of 0 because there is
// no briefing to count from.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const SinceBriefing& s) {
    auto& o = jv.emplace_object();
    o["has_briefing"] = s.has_briefing();
    o["count"] = s.count;
    util::put_nullable(o, "since", s.since);
}

}  // namespace merid::server::cases
