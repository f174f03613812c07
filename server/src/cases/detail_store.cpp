/*
 * Runs the reads that make up one case's full record, a function for each part, all keyed by the
 * case id and returning plain structs. Each prepares its statement, binds the id and steps through
 * the result, reading columns by name through store::Row. A missing case or briefing comes back as
 * nothing, while the lists simply come back empty. None of them checks whether the caller may see
 * the case, and read_case_fields leaves the other parts of CaseDetail for its caller to fill in.
 */
#include "cases/detail_store.hpp"

#include "cases/store.hpp"
#include "store/row.hpp"

namespace merid::server::cases {

namespace {

// The providers the case details list, when they hold any.
std::optional<json::value> treating_providers_in(const std::string& details_json) {
    // With an error code, parse reports malformed text instead of throwing, so unreadable details
    // cost the record its providers and not the whole read.
    boost::system::error_code ec;
    auto details = json::parse(details_json, ec);
    if (ec || !details.is_object()) return std::nullopt;
    if (auto* providers = details.as_object().if_contains("treating_providers")) {
        // Handed on as stored, whatever its JSON type: `{"treating_providers": []}` yields an
        // empty array, not nothing, and so still appears in the case record.
        return *providers;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CaseDetail> read_case_fields(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, case_caption, claimant_name, nyscef_index_number, court, county, "
        "operating_entity, accident_date, is_priority, priority_decided, case_status, case_stage, "
        "plaintiff_employer, employer, defense_firm, assigned_judge, ias_part, next_appearance, "
        "trial_date, last_docket_count, details_json, is_skeleton, created_at, updated_at "
        "FROM cases WHERE id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    CaseDetail d;
    // read_identity looks its columns up by name, so the SELECT above must keep naming them,
    // including `priority_decided`, which decides whether `is_priority` is filled in.
    d.identity = read_identity(row);
    d.case_status = row.opt_text("case_status");
    d.case_stage = row.opt_text("case_stage");
    d.plaintiff_employer = row.opt_text("plaintiff_employer");
    d.employer = row.opt_text("employer");
    d.defense_firm = row.opt_text("defense_firm");
    d.assigned_judge = row.opt_text("assigned_judge");
    d.ias_part = row.opt_text("ias_part");
    d.next_appearance = row.opt_text("next_appearance");
    d.trial_date = row.opt_text("trial_date");
    d.last_docket_count = row.opt_integer("last_docket_count");
    d.is_skeleton = row.flag("is_skeleton");
    d.created_at = row.text("created_at");
    d.updated_at = row.text("updated_at");
    d.treating_providers = treating_providers_in(row.text("details_json"));
    return d;
}

// The extraction state is tested in the join, not in WHERE, so a flagged document without a
// completed extraction still counts. With three flagged documents and one extracted row among
// them, the count is 3 and the time is that row's, because max() skips nulls.
DocumentIntelligence document_intelligence(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT count(*) AS count, max(x.updated_at) AS last_analyzed_at FROM documents d "
        "LEFT JOIN document_extractions x ON x.document_id = d.id AND x.state = 'extracted' "
        "WHERE d.case_id = ? AND d.has_intelligence = 1");
    st.bind(1, case_id);
    // The result needs no check: an aggregate without GROUP BY yields one row even when nothing
    // matches, here a count of 0 and a null time.
    st.step();
    const store::Row row(st);
    return {row.integer("count"), row.opt_text("last_analyzed_at")};
}

// Two briefings with the same time are told apart by the higher id, so repeated reads pick the
// same one.
std::optional<CaseBriefing> latest_briefing(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT briefing_text, generated_at, executive_summary, case_summary, citations_json "
        "FROM case_briefings WHERE case_id = ? ORDER BY generated_at DESC, id DESC LIMIT 1");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    // Filled by position, so the order must follow the members of CaseBriefing. Swapping two texts
    // of the same type would still compile.
    CaseBriefing b{row.text("briefing_text"),
                   row.text("generated_at"),
                   row.opt_text("executive_summary"),
                   row.opt_text("case_summary"),
                   {}};
    // Citations written by this service; a briefing stored without them (or with unreadable
    // ones) is still shown, its mentions then carrying only what their text says.
    if (const auto raw = row.opt_text("citations_json")) {
        boost::system::error_code ec;
        auto parsed = json::parse(*raw, ec);
        if (!ec && parsed.is_array()) b.citations = std::move(parsed.as_array());
    }
    return b;
}

// `deadline IS NULL` sorts as 0 or 1 ahead of the deadline itself. Deadlines of 2031-05-01, null
// and 2031-03-01 therefore come out as March, May, null, with the id settling ties.
std::vector<ActionItem> action_items_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, action, deadline, priority, status FROM action_items WHERE case_id = ? "
        "ORDER BY deadline IS NULL, deadline, id");
    st.bind(1, case_id);
    // Made once before the first step; it reads whichever row the statement stands on, so the
    // values must be copied out before the next step.
    const store::Row row(st);
    std::vector<ActionItem> out;
    while (st.step()) {
        out.push_back({row.integer("id"), row.text("action"), row.opt_text("deadline"),
                       row.opt_text("priority"), row.text("status")});
    }
    return out;
}

std::vector<Counsel> counsel_of(store::Connection& c, std::int64_t case_id) {
    auto st =
        c.prepare("SELECT role, counsel_firm_name FROM case_counsel WHERE case_id = ? ORDER BY id");
    st.bind(1, case_id);
    const store::Row row(st);
    std::vector<Counsel> out;
    while (st.step()) out.push_back({row.text("role"), row.text("counsel_firm_name")});
    return out;
}

// The left join keeps a correction whose user row is gone; its `corrected_by` is then empty. The
// id orders corrections that carry the same time, and older entries beyond the limit stay in the
// table. The rows are those apply_correction writes.
std::vector<CorrectionEntry> corrections_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT f.id, f.field, f.old_value, f.new_value, f.source_document_id, f.source_note, "
        "f.at, u.full_name AS corrected_by FROM case_field_corrections f "
        "LEFT JOIN users u ON u.id = f.user_id "
        "WHERE f.case_id = ? ORDER BY f.at DESC, f.id DESC LIMIT 50");
    st.bind(1, case_id);
    const store::Row row(st);
    std::vector<CorrectionEntry> out;
    while (st.step()) {
        out.push_back({row.integer("id"), row.text("field"), row.opt_text("old_value"),
                       row.opt_text("new_value"), row.opt_integer("source_document_id"),
                       row.opt_text("source_note"), row.text("at"), row.opt_text("corrected_by")});
    }
    return out;
}

}  // namespace merid::server::cases
