/*
 * Turns report requests into SQL over cases and their related tables and copies the rows into
 * plain structs. The case-scoped readers share one pattern: the query text is assembled from fixed
 * SQL, the scope's condition and sometimes the filter condition, then parameters are bound in the
 * order their marks appear in the text. Those running numbers are the contract to keep: moving a
 * condition in the SQL means moving its bind too. Readers that return maps settle competing rows
 * either by sort order and overwriting or by an explicit comparison. User input reaches SQL only
 * through bound values.
 */
#include "reports/store.hpp"

#include <algorithm>
#include <array>
#include <boost/json.hpp>

#include "store/row.hpp"

namespace merid::server::reports {

namespace {

// The filters as a condition over `cases c`, with the values to bind in order.
std::pair<std::string, std::vector<std::string>> filter_condition(const Filters& f) {
    // Each fragment starts with AND, so it can only follow an existing condition; with no filter
    // set it is empty and adds nothing. A value must be pushed in the same step as its mark, since
    // position alone ties them together.
    std::string sql;
    std::vector<std::string> values;
    if (f.county) {
        // County ignores ASCII letter case, so "kings" finds "Kings", while the stage below must
        // match exactly.
        sql += " AND lower(c.county) = lower(?)";
        values.push_back(*f.county);
    }
    if (f.case_stage) {
        sql += " AND c.case_stage = ?";
        values.push_back(*f.case_stage);
    }
    return {sql, values};
}

// Binds the values from position `first` on and returns the next free position, so an empty list
// returns `first` unchanged.
int bind_texts(store::Statement& st, int first, const std::vector<std::string>& values) {
    for (const auto& v : values) st.bind(first++, v);
    return first;
}

}  // namespace

std::vector<CaseFacts> report_cases(store::Connection& c, const auth::CaseScope& scope,
                                    const Filters& f) {
    const auto [extra, values] = filter_condition(f);
    auto st = c.prepare(
        "SELECT c.id, c.case_caption, c.nyscef_index_number, c.county, c.case_stage, "
        "c.case_status, c.accident_date, c.defense_firm, c.updated_at FROM cases c "
        "WHERE c.is_skeleton = 0 AND " +
        scope.condition + extra + " ORDER BY c.id");
    // The scope's marks come before the filters' in the text, so its bind runs first and returns
    // where the filters start. If the scope uses one parameter, county takes position 2 and stage
    // position 3.
    bind_texts(st, scope.bind(st, 1), values);
    const store::Row row(st);
    std::vector<CaseFacts> out;
    while (st.step()) {
        CaseFacts k;
        k.id = row.integer("id");
        k.caption = row.opt_text("case_caption");
        k.index_number = row.opt_text("nyscef_index_number");
        k.county = row.opt_text("county");
        k.stage = row.opt_text("case_stage");
        k.status = row.opt_text("case_status");
        k.accident_date = row.opt_text("accident_date");
        k.defense_firm = row.opt_text("defense_firm");
        k.updated_at = row.text("updated_at");
        out.push_back(std::move(k));
    }
    return out;
}

// Keeps the newest correction by reading oldest first and letting each later row overwrite the
// entry for the same case and field. With corrections to one field in March and May, May is stored
// last and stays; equal times fall back to the higher id. The left join keeps corrections whose
// user row is gone, with no name.
std::map<std::pair<std::int64_t, std::string>, Correction> latest_corrections(
    store::Connection& c, const auth::CaseScope& scope) {
    auto st = c.prepare(
        "SELECT f.case_id, f.field, f.new_value, f.at, u.full_name FROM case_field_corrections f "
        "JOIN cases c ON c.id = f.case_id LEFT JOIN users u ON u.id = f.user_id WHERE " +
        scope.condition + " ORDER BY f.at, f.id");
    scope.bind(st, 1);
    const store::Row row(st);
    std::map<std::pair<std::int64_t, std::string>, Correction> out;
    while (st.step()) {
        // A null new value is stored as empty text, so callers cannot tell the two apart.
        out[{row.integer("case_id"), row.text("field")}] = Correction{
            row.opt_text("new_value").value_or(""), row.text("at"), row.opt_text("full_name")};
    }
    return out;
}

// Rows come newest first and each overwrites the one before, so the earliest assignment is the one
// left. For leads assigned on 1 March and 5 March, the 5 March row is written and then replaced;
// on equal times the lower user id stays. Changing the sort to ascending would silently pick the
// latest lead. Cases without a lead have no entry.
std::map<std::int64_t, Assignment> lead_attorneys(store::Connection& c,
                                                  const auth::CaseScope& scope) {
    auto st = c.prepare(
        "SELECT a.case_id, coalesce(u.full_name, u.email) AS name, a.created_at "
        "FROM case_assignments a JOIN users u ON u.id = a.user_id JOIN cases c ON c.id = "
        "a.case_id WHERE a.role = 'lead' AND " +
        scope.condition + " ORDER BY a.created_at DESC, a.user_id DESC");
    scope.bind(st, 1);
    const store::Row row(st);
    std::map<std::int64_t, Assignment> out;
    while (st.step()) {
        out[row.integer("case_id")] = Assignment{row.text("name"), row.text("created_at")};
    }
    return out;
}

// Leaves out null firm names as well as blank ones, because trim of null compares as null and
// fails the condition. A case with no named defense firm therefore has no entry at all, not an
// empty list.
std::map<std::int64_t, std::vector<std::string>> defense_counsel(store::Connection& c,
                                                                 const auth::CaseScope& scope) {
    auto st = c.prepare(
        "SELECT k.case_id, k.counsel_firm_name FROM case_counsel k JOIN cases c ON c.id = "
        "k.case_id WHERE k.role IN ('defendant', 'third_party_defendant') AND "
        "trim(k.counsel_firm_name) <> '' AND " +
        scope.condition + " ORDER BY k.id");
    scope.bind(st, 1);
    const store::Row row(st);
    std::map<std::int64_t, std::vector<std::string>> out;
    while (st.step()) {
        auto& firms = out[row.integer("case_id")];
        auto name = row.text("counsel_firm_name");
        // The linear search keeps first-entered order, which a set would lose. Names are compared
        // exactly, so two spellings of a firm stay two entries.
        bool seen = false;
        for (const auto& f : firms) seen = seen || f == name;
        if (!seen) firms.push_back(std::move(name));
    }
    return out;
}

// Selects on three alternative grounds, so a row can be listed without being in the review queue.
// A document with null confidence cannot match the threshold, since comparing null is never true;
// it needs one of the other two grounds.
std::vector<ReviewDocument> documents_needing_review(store::Connection& c,
                                                     const auth::CaseScope& scope, const Filters& f,
                                                     double below) {
    const auto [extra, values] = filter_condition(f);
    // The review queue's own rule (pipeline/review_store.cpp) decides `waiting_review`.
    auto st = c.prepare(
        "SELECT d.id, d.case_id, c.case_caption, d.filename, "
        "coalesce(d.document_type, d.ai_doc_class) AS guessed_type, "
        "d.confirmed_document_type, d.reviewed_at, d.classification_confidence, "
        "d.classification_method, d.operational_state, d.review_reason, d.created_at, "
        "(d.needs_review = 1 AND d.confirmed_document_type IS NULL AND "
        "d.operational_state <> 'attention_required') AS waiting_review "
        "FROM documents d JOIN cases c ON c.id = d.case_id "
        "WHERE d.is_dismissed = 0 AND d.superseded_by IS NULL AND d.is_junk = 0 AND "
        "(d.operational_state = 'attention_required' OR "
        "(d.needs_review = 1 AND d.confirmed_document_type IS NULL) OR "
        "(d.confirmed_document_type IS NULL AND d.classification_confidence < ?)) AND " +
        scope.condition + extra + " ORDER BY d.case_id, d.id");
    // The threshold's mark stands before the scope's condition in the text, so it takes position 1
    // and the scope starts at 2.
    st.bind(1, below);
    bind_texts(st, scope.bind(st, 2), values);
    const store::Row row(st);
    std::vector<ReviewDocument> out;
    while (st.step()) {
        ReviewDocument d;
        d.id = row.integer("id");
        d.case_id = row.integer("case_id");
        d.caption = row.opt_text("case_caption");
        d.filename = row.text("filename");
        d.guessed_type = row.opt_text("guessed_type");
        d.confirmed_type = row.opt_text("confirmed_document_type");
        d.reviewed_at = row.opt_text("reviewed_at");
        d.confidence = row.opt_real("classification_confidence");
        d.method = row.opt_text("classification_method");
        d.operational_state = row.text("operational_state");
        d.review_reason = row.opt_text("review_reason");
        // Computed in the query: a document in 'attention_required' is listed but has this false,
        // as does one listed only for low confidence.
        d.waiting_review = row.flag("waiting_review");
        d.created_at = row.text("created_at");
        out.push_back(std::move(d));
    }
    return out;
}

namespace {

// The analysis' section states as kept beside it: a JSON array in the order of kSectionOrder.
constexpr std::array<std::string_view, 3> kSectionOrder = {"240(1)", "241(6)", "200"};

// Reads the stored array by position. Null text, malformed JSON or a value that is not an array
// gives nothing; the error code keeps bad text from throwing. Entries that are not strings are
// skipped without shifting the rest: ["x", null, "y"] gives 240(1) = x and 200 = y, with no
// 241(6). An empty array gives an empty map, which differs from nothing.
std::optional<std::map<std::string, std::string>> section_states(
    const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    boost::system::error_code ec;
    const auto v = boost::json::parse(*text, ec);
    if (ec || !v.is_array()) return std::nullopt;
    std::map<std::string, std::string> out;
    const auto& a = v.as_array();
    for (std::size_t i = 0; i < kSectionOrder.size() && i < a.size(); ++i) {
        if (a[i].is_string()) out.emplace(kSectionOrder[i], a[i].as_string());
    }
    return out;
}

}  // namespace

// Gathers each case in one row: counts and latest times come from subqueries, which keep the case
// row from multiplying by its documents, briefings or action items. The left joins keep cases
// without an analysis or snapshot, whose columns then read as null. The snapshot taken is the one
// with the highest id among those not superseded.
std::vector<CaseIntel> intel_cases(store::Connection& c, const auth::CaseScope& scope,
                                   const Filters& f) {
    const auto [extra, values] = filter_condition(f);
    // Live documents: not dismissed, not junk, not superseded.
    const std::string live =
        "d.case_id = c.id AND d.is_dismissed = 0 AND d.is_junk = 0 AND "
        "d.superseded_by IS NULL";
    auto st = c.prepare(
        "SELECT c.id, c.case_caption, c.case_stage, c.court, c.ias_part, c.assigned_judge, "
        "c.next_appearance, c.trial_date, c.is_priority, c.updated_at, "
        "(SELECT count(*) FROM documents d WHERE " +
        live +
        ") AS live_documents, "
        "(SELECT max(d.created_at) FROM documents d WHERE " +
        live +
        ") AS last_intake, "
        "(SELECT max(b.generated_at) FROM case_briefings b WHERE b.case_id = c.id) AS "
        "last_briefing, "
        "(SELECT count(*) FROM documents d WHERE " +
        live +
        " AND d.created_at > (SELECT max(b.generated_at) FROM case_briefings b WHERE "
        "b.case_id = c.id)) AS since_briefing, "
        "a.section_states, a.built_at, "
        "s.review_state, s.stale_at, s.created_at AS snapshot_at, "
        "(SELECT count(*) FROM action_items i WHERE i.case_id = c.id AND i.status <> "
        "'completed') AS open_items "
        "FROM cases c LEFT JOIN labor_law_analyses a ON a.case_id = c.id "
        "LEFT JOIN application_snapshots s ON s.id = (SELECT max(x.id) FROM "
        "application_snapshots x WHERE x.case_id = c.id AND x.superseded_by_id IS NULL) "
        "WHERE c.is_skeleton = 0 AND " +
        scope.condition + extra + " ORDER BY c.id");
    bind_texts(st, scope.bind(st, 1), values);
    const store::Row row(st);
    std::vector<CaseIntel> out;
    while (st.step()) {
        CaseIntel k;
        k.id = row.integer("id");
        k.caption = row.opt_text("case_caption");
        k.stage = row.opt_text("case_stage");
        k.court = row.opt_text("court");
        k.ias_part = row.opt_text("ias_part");
        k.judge = row.opt_text("assigned_judge");
        k.next_appearance = row.opt_text("next_appearance");
        k.trial_date = row.opt_text("trial_date");
        k.hot = row.flag("is_priority");
        k.updated_at = row.text("updated_at");
        k.live_documents = row.integer("live_documents");
        k.last_intake = row.opt_text("last_intake");
        k.last_briefing = row.opt_text("last_briefing");
        // Zero when the case has no briefing, because comparing with a null maximum matches no
        // document; `last_briefing` tells that apart from a briefing with nothing newer.
        k.documents_since_briefing = row.integer("since_briefing");
        k.section_states = section_states(row.opt_text("section_states"));
        k.analysis_built_at = row.opt_text("built_at");
        k.snapshot_review_state = row.opt_text("review_state");
        k.snapshot_stale_at = row.opt_text("stale_at");
        k.snapshot_at = row.opt_text("snapshot_at");
        k.open_action_items = row.integer("open_items");
        out.push_back(std::move(k));
    }
    return out;
}

// Picks the winners while reading, one map entry per case and key, so the query needs no ordering.
FactIndex facts_with_keys(store::Connection& c, const auth::CaseScope& scope,
                          const std::vector<std::string>& keys) {
    // Without keys no fact can match, so the query is skipped.
    if (keys.empty()) return {};
    std::string marks;
    // One mark per key: three keys give "?, ?, ?". The keys stay bound values, and the scope's
    // parameters follow at the next position, 4 here.
    for (std::size_t i = 0; i < keys.size(); ++i) marks += i ? ", ?" : "?";
    // Per case, the (case, key) index finds each key's facts.
    auto st = c.prepare(
        "SELECT f.id, f.case_id, f.document_id, f.char_start, f.fact_key, f.value, "
        "f.normalized_value, f.page, f.confidence, f.created_at, d.filename, "
        "coalesce(d.confirmed_document_type, d.document_type, d.ai_doc_class) = "
        "'insurance_policy' AS from_policy FROM cases c JOIN case_facts f ON f.case_id = c.id "
        "JOIN documents d ON d.id = f.document_id WHERE f.fact_key IN (" +
        marks + ") AND d.is_dismissed = 0 AND d.is_junk = 0 AND d.superseded_by IS NULL AND " +
        scope.condition);
    int next = 1;
    for (const auto& k : keys) st.bind(next++, k);
    scope.bind(st, next);
    const store::Row row(st);
    // Ranks two facts, each test deciding only when the earlier ones tie. A policy in document 9
    // beats a letter in document 12; between two letters, 12 beats 9. The final id test makes the
    // result independent of the order rows arrive in.
    const auto wins = [](const FactRow& a, const FactRow& b) {
        if (a.from_policy != b.from_policy) return a.from_policy;
        if (a.document_id != b.document_id) return a.document_id > b.document_id;
        if (a.char_start != b.char_start) return a.char_start < b.char_start;
        return a.id < b.id;
    };
    FactIndex out;
    FactRow r;
    while (st.step()) {
        r.case_id = row.integer("case_id");
        r.key = row.text("fact_key");
        r.document_id = row.integer("document_id");
        r.char_start = row.integer("char_start");
        r.id = row.integer("id");
        r.from_policy = row.flag("from_policy");
        // A new entry is a blank row that must not be compared, so a fresh one skips the ranking
        // and is filled below.
        auto [it, fresh] = out.try_emplace({r.case_id, r.key});
        if (!fresh && !wins(r, it->second)) continue;
        // The texts are read only for a fact that wins so far.
        r.value = row.text("value");
        r.normalized = row.text("normalized_value");
        r.page = static_cast<int>(row.integer("page"));
        r.confidence = row.opt_real("confidence").value_or(0);
        r.created_at = row.text("created_at");
        r.filename = row.text("filename");
        // `r` is reused between rows. After a skipped row it still holds older texts, which is
        // harmless because a winner rewrites every field before this copy.
        it->second = r;
    }
    return out;
}

// Compares only the first ten characters, the date part. With `until` 2026-03-05, a deadline of
// 2026-03-05T17:00 is included; compared whole, the longer text would sort after it and drop out.
// Sorting uses the same part, so times within a day do not affect the order.
std::vector<ActionItemRow> action_items_due(store::Connection& c, const auth::CaseScope& scope,
                                            const Filters& f, const std::string& until) {
    const auto [extra, values] = filter_condition(f);
    auto st = c.prepare(
        "SELECT i.id, i.case_id, c.case_caption, i.action, i.deadline, i.status, i.priority, "
        "i.rule_key, i.updated_at FROM action_items i JOIN cases c ON c.id = i.case_id "
        "WHERE i.status <> 'completed' AND i.deadline IS NOT NULL AND "
        "substr(i.deadline, 1, 10) <= ? AND c.is_skeleton = 0 AND " +
        scope.condition + extra + " ORDER BY substr(i.deadline, 1, 10), i.case_id, i.id");
    // The date limit's mark comes first in the text, ahead of the scope and filters.
    st.bind(1, until);
    bind_texts(st, scope.bind(st, 2), values);
    const store::Row row(st);
    std::vector<ActionItemRow> out;
    while (st.step()) {
        ActionItemRow r;
        r.id = row.integer("id");
        r.case_id = row.integer("case_id");
        r.caption = row.opt_text("case_caption");
        r.action = row.text("action");
        r.deadline = row.text("deadline");
        r.status = row.text("status");
        r.priority = row.opt_text("priority");
        r.rule_key = row.opt_text("rule_key");
        r.updated_at = row.opt_text("updated_at");
        out.push_back(std::move(r));
    }
    return out;
}

// Must step before reading: no row means the id is unknown.
std::optional<std::string> person_name(store::Connection& c, std::int64_t user_id) {
    auto st = c.prepare("SELECT coalesce(full_name, email) AS name FROM users WHERE id = ?");
    st.bind(1, user_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    return row.text("name");
}

// Values are bound by position, so the arguments must keep the order of the column list.
void record_run(store::Connection& c, const RunRecord& r) {
    c.prepare(
         "INSERT INTO report_runs (run_id, template_id, user_id, filters_json, status, "
         "row_count, result_sha256, generated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(r.run_id, r.template_id, r.user_id, r.filters_json, r.status, r.row_count,
                  r.result_sha256, r.generated_at)
        .run();
}

}  // namespace merid::server::reports
