#include "cases/detail.hpp"

#include <map>

#include "cases/store.hpp"
#include "store/row_json.hpp"

namespace merid::server::cases {

using store::double_or_null;
using store::int_or_null;
using store::put_int;
using store::put_text;
using store::text_or_null;

namespace {

json::array documents_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(std::string("SELECT ") + kDocumentColumns +
                        " FROM documents d WHERE d.case_id = ? ORDER BY coalesce(d.document_date, "
                        "substr(d.created_at, 1, 10)) DESC, d.id DESC");
    st.bind(1, case_id);
    json::array docs;
    while (st.step()) docs.emplace_back(document_record(st));
    return docs;
}

json::object canonical_truth(const json::array& docs) {
    std::map<std::string, std::int64_t> buckets = {{"complete", 0},
                                                   {"active", 0},
                                                   {"attention_required", 0},
                                                   {"pending_runnable", 0},
                                                   {"accepted_terminal", 0}};
    for (const auto& d : docs) {
        const auto state = std::string(d.at("operational_state").as_string());
        if (buckets.count(state)) ++buckets[state];
    }
    json::object b;
    for (const auto& [k, v] : buckets) b[k] = v;
    json::object out;
    out["received_total"] = static_cast<std::int64_t>(docs.size());
    out["operational_buckets"] = std::move(b);
    return out;
}

json::object document_intelligence(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT count(*), max(j.finished_at) FROM documents d LEFT JOIN jobs j "
        "ON j.document_id = d.id AND j.kind = 'document.process' AND j.state = 'complete' "
        "WHERE d.case_id = ? AND d.has_intelligence = 1");
    st.bind(1, case_id);
    st.step();
    json::object o;
    o["count"] = st.get_int(0);
    if (!st.is_null(1)) {
        o["last_analyzed_at"] = st.get_text(1);
        o["updated_at"] = st.get_text(1);
    }
    return o;
}

}  // namespace

const char* const kDocumentColumns =
    "d.id, d.case_id, d.filename, d.original_filename, d.source, d.content_type, d.size, "
    "d.page_count, d.created_at, d.document_date, d.document_type, d.ai_doc_class, "
    "d.confirmed_document_type, d.classification_confidence, d.classification_method, "
    "d.classification_alternatives, d.text_extracted, d.has_chunks, d.has_intelligence, "
    "d.operational_state, d.ocr_confidence, d.extraction_summary, d.needs_review, "
    "d.review_decision, d.superseded_by, d.is_dismissed, d.is_junk, d.skip_reason";

json::object document_record(const store::Statement& st) {
    json::object o;
    o["id"] = st.get_int(0);
    o["document_id"] = st.get_int(0);
    o["case_id"] = st.get_int(1);
    o["filename"] = st.get_text(2);
    o["original_filename"] = st.get_text(3);
    o["source"] = st.get_text(4);
    o["content_type"] = st.get_text(5);
    o["size"] = st.get_int(6);
    o["page_count"] = int_or_null(st, 7);
    o["created_at"] = st.get_text(8);
    o["document_date"] = text_or_null(st, 9);
    o["document_type"] = text_or_null(st, 10);
    o["ai_doc_class"] = text_or_null(st, 11);
    o["confirmed_document_type"] = text_or_null(st, 12);
    o["classification_confidence"] = double_or_null(st, 13);
    o["classification_method"] = text_or_null(st, 14);
    if (!st.is_null(15)) {
        boost::system::error_code ec;
        auto alts = json::parse(st.get_text(15), ec);
        o["classification_alternatives"] =
            ec || !alts.is_array() ? json::value(json::array()) : alts;
    } else {
        o["classification_alternatives"] = json::array();
    }
    o["text_extracted"] = st.get_int(16) != 0;
    o["has_chunks"] = st.get_int(17) != 0;
    o["has_intelligence"] = st.get_int(18) != 0;
    o["operational_state"] = st.get_text(19);
    o["ocr_confidence"] = double_or_null(st, 20);
    o["extraction_summary"] = text_or_null(st, 21);
    o["needs_review"] = st.get_int(22) != 0;
    o["review_decision"] = text_or_null(st, 23);
    o["superseded_by"] = int_or_null(st, 24);
    o["is_dismissed"] = st.get_int(25) != 0;
    o["is_junk"] = st.get_int(26) != 0;
    o["skip_reason"] = text_or_null(st, 27);
    return o;
}

json::object note_record(store::Connection& c, std::int64_t note_id) {
    auto st = c.prepare(
        "SELECT id, content, tag, author, author_color, created_at, source_conversation_id, "
        "source_message_id FROM case_notes WHERE id = ?");
    st.bind(1, note_id);
    json::object o;
    if (!st.step()) return o;
    o["id"] = st.get_int(0);
    o["content"] = st.get_text(1);
    o["tag"] = text_or_null(st, 2);
    o["author"] = text_or_null(st, 3);
    o["author_color"] = text_or_null(st, 4);
    o["created_at"] = st.get_text(5);
    o["source_conversation_id"] = text_or_null(st, 6);
    o["source_message_id"] = text_or_null(st, 7);
    return o;
}

json::array case_notes(store::Connection& c, std::int64_t case_id) {
    auto st =
        c.prepare("SELECT id FROM case_notes WHERE case_id = ? ORDER BY created_at DESC, id DESC");
    st.bind(1, case_id);
    std::vector<std::int64_t> ids;
    while (st.step()) ids.push_back(st.get_int(0));
    json::array notes;
    for (auto id : ids) notes.emplace_back(note_record(c, id));
    return notes;
}

json::object case_detail(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, case_caption, claimant_name, nyscef_index_number, court, county, "
        "operating_entity, accident_date, is_priority, priority_decided, case_status, case_stage, "
        "plaintiff_employer, employer, defense_firm, assigned_judge, ias_part, next_appearance, "
        "trial_date, last_docket_count, details_json, is_skeleton, created_at, updated_at "
        "FROM cases WHERE id = ?");
    st.bind(1, case_id);
    json::object o;
    if (!st.step()) return o;
    put_case_identity(o, st);
    put_text(o, "case_status", st, 10);
    put_text(o, "case_stage", st, 11);
    put_text(o, "plaintiff_employer", st, 12);
    put_text(o, "employer", st, 13);
    put_text(o, "defense_firm", st, 14);
    put_text(o, "assigned_judge", st, 15);
    put_text(o, "ias_part", st, 16);
    put_text(o, "next_appearance", st, 17);
    put_text(o, "trial_date", st, 18);
    put_int(o, "last_docket_count", st, 19);
    o["is_skeleton"] = st.get_int(21) != 0;
    o["created_at"] = st.get_text(22);
    o["updated_at"] = st.get_text(23);

    json::object claim;
    put_text(claim, "claimant_name", st, 2);
    put_text(claim, "plaintiff_employer", st, 12);
    put_text(claim, "employer", st, 13);
    o["claim"] = std::move(claim);

    boost::system::error_code ec;
    auto details = json::parse(st.get_text(20), ec);
    if (!ec && details.is_object()) {
        if (auto* providers = details.as_object().if_contains("treating_providers")) {
            o["treating_providers"] = *providers;
        }
    }

    auto docs = documents_of(c, case_id);
    o["doc_count"] = static_cast<std::int64_t>(docs.size());
    o["canonical_truth"] = canonical_truth(docs);
    o["documents"] = std::move(docs);
    o["document_intelligence"] = document_intelligence(c, case_id);

    auto brief = c.prepare(
        "SELECT briefing_text, generated_at, executive_summary, case_summary FROM case_briefings "
        "WHERE case_id = ? ORDER BY generated_at DESC, id DESC LIMIT 1");
    brief.bind(1, case_id);
    if (brief.step()) {
        json::object b;
        b["briefing_text"] = brief.get_text(0);
        b["generated_at"] = brief.get_text(1);
        put_text(b, "executive_summary", brief, 2);
        put_text(b, "case_summary", brief, 3);
        o["case_briefing"] = std::move(b);
    }

    auto items = c.prepare(
        "SELECT id, action, deadline, priority, status FROM action_items WHERE case_id = ? "
        "ORDER BY deadline IS NULL, deadline, id");
    items.bind(1, case_id);
    json::array actions;
    while (items.step()) {
        json::object a;
        a["id"] = items.get_int(0);
        a["action"] = items.get_text(1);
        a["deadline"] = text_or_null(items, 2);
        a["priority"] = text_or_null(items, 3);
        a["status"] = items.get_text(4);
        actions.emplace_back(std::move(a));
    }
    o["action_items"] = std::move(actions);
    o["notes"] = case_notes(c, case_id);

    auto counsel =
        c.prepare("SELECT role, counsel_firm_name FROM case_counsel WHERE case_id = ? ORDER BY id");
    counsel.bind(1, case_id);
    json::array current;
    while (counsel.step()) {
        json::object x;
        x["role"] = counsel.get_text(0);
        x["counsel_firm_name"] = counsel.get_text(1);
        current.emplace_back(std::move(x));
    }
    o["current_counsel"] = std::move(current);

    auto corrections = c.prepare(
        "SELECT f.id, f.field, f.old_value, f.new_value, f.source_document_id, f.source_note, "
        "f.at, u.full_name FROM case_field_corrections f LEFT JOIN users u ON u.id = f.user_id "
        "WHERE f.case_id = ? ORDER BY f.at DESC, f.id DESC LIMIT 50");
    corrections.bind(1, case_id);
    json::array history;
    while (corrections.step()) {
        json::object h;
        h["id"] = corrections.get_int(0);
        h["field"] = corrections.get_text(1);
        h["old_value"] = text_or_null(corrections, 2);
        h["new_value"] = text_or_null(corrections, 3);
        h["source_document_id"] = int_or_null(corrections, 4);
        h["source_note"] = text_or_null(corrections, 5);
        h["at"] = corrections.get_text(6);
        h["corrected_by"] = text_or_null(corrections, 7);
        h["provenance"] = "user_confirmed";
        history.emplace_back(std::move(h));
    }
    o["field_corrections"] = std::move(history);
    return o;
}

}  // namespace merid::server::cases
