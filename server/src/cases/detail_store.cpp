#include "cases/detail_store.hpp"

#include "cases/store.hpp"
#include "store/row.hpp"

namespace merid::server::cases {

namespace {

constexpr const char* kDocumentColumns =
    "d.id, d.case_id, d.filename, d.original_filename, d.source, d.content_type, d.size, "
    "d.page_count, d.created_at, d.document_date, d.document_type, d.ai_doc_class, "
    "d.confirmed_document_type, d.classification_confidence, d.classification_method, "
    "d.classification_alternatives, d.text_extracted, d.has_chunks, d.has_intelligence, "
    "d.operational_state, d.ocr_confidence, d.extraction_summary, d.needs_review, "
    "d.review_decision, d.superseded_by, d.is_dismissed, d.is_junk, d.skip_reason";

// The stored list of alternatives, or an empty list when there is none or it is not a list.
json::array alternatives_from(const std::optional<std::string>& text) {
    if (!text) return {};
    boost::system::error_code ec;
    auto v = json::parse(*text, ec);
    if (ec || !v.is_array()) return {};
    return std::move(v.as_array());
}

CaseDocument read_document(const store::Row& row) {
    CaseDocument d;
    d.id = row.integer("id");
    d.case_id = row.integer("case_id");
    d.filename = row.text("filename");
    d.original_filename = row.text("original_filename");
    d.source = row.text("source");
    d.content_type = row.text("content_type");
    d.size = row.integer("size");
    d.page_count = row.opt_integer("page_count");
    d.created_at = row.text("created_at");
    d.document_date = row.opt_text("document_date");
    d.document_type = row.opt_text("document_type");
    d.ai_doc_class = row.opt_text("ai_doc_class");
    d.confirmed_document_type = row.opt_text("confirmed_document_type");
    d.classification_confidence = row.opt_real("classification_confidence");
    d.classification_method = row.opt_text("classification_method");
    d.classification_alternatives = alternatives_from(row.opt_text("classification_alternatives"));
    d.text_extracted = row.flag("text_extracted");
    d.has_chunks = row.flag("has_chunks");
    d.has_intelligence = row.flag("has_intelligence");
    d.operational_state = row.text("operational_state");
    d.ocr_confidence = row.opt_real("ocr_confidence");
    d.extraction_summary = row.opt_text("extraction_summary");
    d.needs_review = row.flag("needs_review");
    d.review_decision = row.opt_text("review_decision");
    d.superseded_by = row.opt_integer("superseded_by");
    d.is_dismissed = row.flag("is_dismissed");
    d.is_junk = row.flag("is_junk");
    d.skip_reason = row.opt_text("skip_reason");
    return d;
}

// The providers the case details list, when they hold any.
std::optional<json::value> treating_providers_in(const std::string& details_json) {
    boost::system::error_code ec;
    auto details = json::parse(details_json, ec);
    if (ec || !details.is_object()) return std::nullopt;
    if (auto* providers = details.as_object().if_contains("treating_providers")) {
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

std::vector<CaseDocument> documents_of_case(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(std::string("SELECT ") + kDocumentColumns +
                        " FROM documents d WHERE d.case_id = ? ORDER BY coalesce(d.document_date, "
                        "substr(d.created_at, 1, 10)) DESC, d.id DESC");
    st.bind(1, case_id);
    const store::Row row(st);
    std::vector<CaseDocument> docs;
    while (st.step()) docs.push_back(read_document(row));
    return docs;
}

DocumentIntelligence document_intelligence(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT count(*) AS count, max(j.finished_at) AS last_analyzed_at FROM documents d "
        "LEFT JOIN jobs j ON j.document_id = d.id AND j.kind = 'document.process' "
        "AND j.state = 'complete' WHERE d.case_id = ? AND d.has_intelligence = 1");
    st.bind(1, case_id);
    st.step();
    const store::Row row(st);
    return {row.integer("count"), row.opt_text("last_analyzed_at")};
}

std::optional<CaseBriefing> latest_briefing(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT briefing_text, generated_at, executive_summary, case_summary FROM case_briefings "
        "WHERE case_id = ? ORDER BY generated_at DESC, id DESC LIMIT 1");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    return CaseBriefing{row.text("briefing_text"), row.text("generated_at"),
                        row.opt_text("executive_summary"), row.opt_text("case_summary")};
}

std::vector<ActionItem> action_items_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, action, deadline, priority, status FROM action_items WHERE case_id = ? "
        "ORDER BY deadline IS NULL, deadline, id");
    st.bind(1, case_id);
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
