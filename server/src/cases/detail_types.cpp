/*
 * Turns the parts of the case record into JSON through Boost.JSON's tag_invoke hook, which
 * json::value_from finds by the type of its argument. The CaseDetail overload is the outermost: it
 * writes its own members and calls value_from for the nested parts, which leads back to the other
 * overloads here. The choice of helper is part of the format the client reads: put_present leaves
 * an empty member out, put_nullable sends it as null.
 */
#include "cases/detail_types.hpp"

#include "util/json_fields.hpp"

namespace merid::server::cases {

using util::put_nullable;
using util::put_present;

void tag_invoke(json::value_from_tag, json::value& jv, const CanonicalTruth& t) {
    auto& o = jv.emplace_object();
    o["received_total"] = t.received_total;
    json::object buckets;
    // The map iterates in name order, so the buckets are sent sorted by name whatever order they
    // were counted in. Zero counts are written too.
    for (const auto& [name, count] : t.operational_buckets) buckets[name] = count;
    o["operational_buckets"] = std::move(buckets);
}

void tag_invoke(json::value_from_tag, json::value& jv, const DocumentIntelligence& i) {
    auto& o = jv.emplace_object();
    o["count"] = i.count;
    put_present(o, "last_analyzed_at", i.last_analyzed_at);
    // The same time under a second name; both members appear or are left out together.
    put_present(o, "updated_at", i.last_analyzed_at);
}

void tag_invoke(json::value_from_tag, json::value& jv, const CaseBriefing& b) {
    auto& o = jv.emplace_object();
    o["briefing_text"] = b.briefing_text;
    o["generated_at"] = b.generated_at;
    put_present(o, "executive_summary", b.executive_summary);
    put_present(o, "case_summary", b.case_summary);
    // An empty array is left out altogether, so a reader can't tell a briefing stored without
    // citations from one whose citations were unreadable.
    if (!b.citations.empty()) o["citations"] = b.citations;
}

void tag_invoke(json::value_from_tag, json::value& jv, const ActionItem& a) {
    auto& o = jv.emplace_object();
    o["id"] = a.id;
    o["action"] = a.action;
    put_nullable(o, "deadline", a.deadline);
    put_nullable(o, "priority", a.priority);
    o["status"] = a.status;
}

void tag_invoke(json::value_from_tag, json::value& jv, const Counsel& c) {
    auto& o = jv.emplace_object();
    o["role"] = c.role;
    o["counsel_firm_name"] = c.counsel_firm_name;
}

void tag_invoke(json::value_from_tag, json::value& jv, const CorrectionEntry& e) {
    auto& o = jv.emplace_object();
    o["id"] = e.id;
    o["field"] = e.field;
    put_nullable(o, "old_value", e.old_value);
    put_nullable(o, "new_value", e.new_value);
    put_nullable(o, "source_document_id", e.source_document_id);
    put_nullable(o, "source_note", e.source_note);
    o["at"] = e.at;
    put_nullable(o, "corrected_by", e.corrected_by);
    // A fixed text, not a stored column: rows of this table are corrections made by a user.
    // AppliedCorrection sends the same value, so the two forms must change together.
    o["provenance"] = "user_confirmed";
}

void tag_invoke(json::value_from_tag, json::value& jv, const AppliedCorrection& a) {
    auto& o = jv.emplace_object();
    o["id"] = a.id;
    o["case_id"] = a.case_id;
    o["field"] = a.field;
    put_nullable(o, "old_value", a.old_value);
    o["new_value"] = a.new_value;
    put_nullable(o, "source_document_id", a.source_document_id);
    put_nullable(o, "source_note", a.source_note);
    o["at"] = a.at;
    o["provenance"] = "user_confirmed";
}

// Expects a fully assembled record. A list nobody filled is written as an empty array, which looks
// the same as a case that has none.
void tag_invoke(json::value_from_tag, json::value& jv, const CaseDetail& d) {
    auto& o = jv.emplace_object();
    put_identity(o, d.identity);
    put_present(o, "case_status", d.case_status);
    put_present(o, "case_stage", d.case_stage);
    put_present(o, "plaintiff_employer", d.plaintiff_employer);
    put_present(o, "employer", d.employer);
    put_present(o, "defense_firm", d.defense_firm);
    put_present(o, "assigned_judge", d.assigned_judge);
    put_present(o, "ias_part", d.ias_part);
    put_present(o, "next_appearance", d.next_appearance);
    put_present(o, "trial_date", d.trial_date);
    put_present(o, "last_docket_count", d.last_docket_count);
    o["is_skeleton"] = d.is_skeleton;
    o["created_at"] = d.created_at;
    o["updated_at"] = d.updated_at;
    // Repeats values already written at the top level, from the same members, so the two places
    // can't disagree. With none of the three present, `claim` is still sent as an empty object.
    json::object claim;
    put_present(claim, "claimant_name", d.identity.claimant_name);
    put_present(claim, "plaintiff_employer", d.plaintiff_employer);
    put_present(claim, "employer", d.employer);
    o["claim"] = std::move(claim);
    if (d.treating_providers) o["treating_providers"] = *d.treating_providers;
    // Taken from the list itself, so it matches the `documents` array below. The total in
    // `canonical_truth` is carried separately and isn't checked against it here.
    o["doc_count"] = static_cast<std::int64_t>(d.documents.size());
    o["canonical_truth"] = json::value_from(d.canonical_truth);
    o["documents"] = json::value_from(d.documents);
    o["document_intelligence"] = json::value_from(d.document_intelligence);
    if (d.case_briefing) o["case_briefing"] = json::value_from(*d.case_briefing);
    o["action_items"] = json::value_from(d.action_items);
    o["notes"] = json::value_from(d.notes);
    o["current_counsel"] = json::value_from(d.current_counsel);
    o["field_corrections"] = json::value_from(d.field_corrections);
}

}  // namespace merid::server::cases
