/*
 * Holds the SQL for listing, finding and changing cases. list_cases and find_case share one column
 * list and one row reader, and both add the caller's scope condition, so a case outside it looks
 * absent. The writes and new_since_briefing go by case id alone and rely on the caller having
 * checked access. Columns are read by name, so the shared list, read_list_record and read_identity
 * must change together.
 */
#include "cases/store.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "auth/access.hpp"

namespace merid::server::cases {

namespace {

// Bounds the length of the statement, since each word adds a condition and a bound value. Words
// after the eighth are ignored without an error.
constexpr size_t kMaxSearchWords = 8;

// The two counts are subqueries rather than joins, so documents and docket entries can't multiply
// each other's rows. A replaced document, one with `superseded_by` set, is left out of
// `doc_count`.
constexpr const char* kListColumns =
    "c.id, c.case_caption, c.claimant_name, c.nyscef_index_number, c.court, c.county, "
    "c.operating_entity, c.accident_date, c.is_priority, c.priority_decided, c.last_docket_count, "
    "c.defense_firm, c.case_status, c.case_stage, "
    "(SELECT COUNT(*) FROM documents d WHERE d.case_id = c.id AND d.is_dismissed = 0 "
    "AND d.is_junk = 0 AND d.superseded_by IS NULL) AS doc_count, "
    "(SELECT COUNT(*) FROM docket_entries e WHERE e.case_id = c.id) AS docket_entry_count";

// The searchable names of a case, lower-cased, in one text.
constexpr const char* kSearchText =
    "lower(coalesce(c.case_caption, '') || ' ' || coalesce(c.claimant_name, '') || ' ' || "
    "coalesce(c.nyscef_index_number, '') || ' ' || coalesce(c.operating_entity, '') || ' ' || "
    "coalesce(c.county, '') || ' ' || coalesce(c.court, ''))";

CaseListRecord read_list_record(const store::Row& row) {
    CaseListRecord r;
    r.identity = read_identity(row);
    r.last_docket_count = row.opt_integer("last_docket_count");
    r.defense_firm = row.opt_text("defense_firm");
    r.case_status = row.opt_text("case_status");
    r.case_stage = row.opt_text("case_stage");
    r.doc_count = row.integer("doc_count");
    r.docket_entry_count = row.integer("docket_entry_count");
    return r;
}

// Splits on whitespace and lower-cases, to match the lower-cased text it is compared with: `Smith
// KINGS` gives `smith` and `kings`. Blank text gives no words and so no search condition.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w && words.size() < kMaxSearchWords;) {
        // The character is taken as unsigned because std::tolower is undefined for negative
        // values, which bytes of non-ASCII text can be where char is signed.
        std::transform(w.begin(), w.end(), w.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace

CaseIdentity read_identity(const store::Row& row) {
    CaseIdentity c;
    c.id = row.integer("id");
    c.case_caption = row.opt_text("case_caption");
    c.claimant_name = row.opt_text("claimant_name");
    c.nyscef_index_number = row.opt_text("nyscef_index_number");
    c.court = row.opt_text("court");
    c.county = row.opt_text("county");
    c.operating_entity = row.opt_text("operating_entity");
    c.accident_date = row.opt_text("accident_date");
    // Without a decision the stored flag is ignored, so its column value isn't mistaken for a
    // person's answer.
    if (row.flag("priority_decided")) c.is_priority = row.flag("is_priority");
    return c;
}

// Escapes the LIKE wildcards so that they match themselves: `a_b` becomes `%a\_b%`. This works
// only in a statement that declares the backslash with ESCAPE, as list_cases does.
std::string like_contains(std::string_view word) {
    std::string out = "%";
    for (char ch : word) {
        if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
        out += ch;
    }
    out += '%';
    return out;
}

std::vector<CaseListRecord> list_cases(store::Connection& c, const http::Principal& who,
                                       const CaseListFilter& f) {
    const auto scope = auth::case_scope(who);
    std::string sql =
        std::string("SELECT ") + kListColumns + " FROM cases c WHERE " + scope.condition;
    if (!f.include_skeleton) sql += " AND c.is_skeleton = 0";
    const auto words = f.search ? words_of(*f.search) : std::vector<std::string>{};
    // The words are joined by AND over the combined text, so they may match in different columns:
    // `smith kings` finds a claimant Smith in Kings county. The blanks between the columns keep a
    // word from matching across two of them.
    for (size_t i = 0; i < words.size(); ++i)
        sql += std::string(" AND ") + kSearchText + " LIKE ? ESCAPE '\\'";
    if (f.county) sql += " AND lower(c.county) = lower(?)";
    if (f.case_stage) sql += " AND c.case_stage = ?";
    // The id breaks ties between equal times, so the cut made by the limit falls in the same place
    // on repeated reads.
    sql += " ORDER BY c.updated_at DESC, c.id DESC LIMIT ?";

    auto st = c.prepare(sql);
    // Values are bound in the order their placeholders were added: scope, words, county, stage,
    // limit. If the scope uses one, two words take 2 and 3, a county 4 and the limit 5. A new
    // condition needs its bind at the matching place.
    int i = scope.bind(st, 1);
    for (const auto& w : words) st.bind(i++, like_contains(w));
    if (f.county) st.bind(i++, *f.county);
    if (f.case_stage) st.bind(i++, *f.case_stage);
    st.bind(i, f.limit);

    const store::Row row(st);
    std::vector<CaseListRecord> out;
    // Caps the memory set aside up front, so a limit of 10000 doesn't reserve 10000 records for a
    // short list. The vector still grows past 1024 if needed.
    out.reserve(static_cast<size_t>(std::min<std::int64_t>(f.limit, 1024)));
    while (st.step()) out.push_back(read_list_record(row));
    return out;
}

// Unlike the list, this has no skeleton filter, so it also finds cases the list leaves out by
// default.
std::optional<CaseListRecord> find_case(store::Connection& c, const http::Principal& who,
                                        std::int64_t case_id) {
    const auto scope = auth::case_scope(who);
    auto st = c.prepare(std::string("SELECT ") + kListColumns +
                        " FROM cases c WHERE c.id = ? AND " + scope.condition);
    st.bind(1, case_id);
    scope.bind(st, 2);
    if (!st.step()) return std::nullopt;
    return read_list_record(store::Row(st));
}

// Sets `priority_decided` along with the flag; without it read_identity would go on reporting no
// decision, even for an explicit false. Moving `updated_at` also brings the case to the front of
// the list order.
void set_priority(store::Connection& c, std::int64_t case_id, bool is_priority) {
    c.prepare("UPDATE cases SET is_priority = ?, priority_decided = 1, updated_at = ? WHERE id = ?")
        .bind_all(is_priority, store::now_iso(), case_id)
        .run();
}

SinceBriefing new_since_briefing(store::Connection& c, std::int64_t case_id) {
    SinceBriefing out;
    auto st = c.prepare(
        "SELECT generated_at FROM case_briefings WHERE case_id = ? ORDER BY generated_at DESC "
        "LIMIT 1");
    st.bind(1, case_id);
    // Without a briefing there is nothing to count from, so `since` stays empty and the count 0.
    if (!st.step()) return out;
    out.since = st.get_text(0);
    // The comparison is strict: a document stored with exactly the briefing's time counts as
    // already there.
    auto count = c.prepare(
        "SELECT count(*) FROM documents WHERE case_id = ? AND created_at > ? "
        "AND is_dismissed = 0 AND is_junk = 0");
    count.bind_all(case_id, *out.since);
    count.step();
    out.count = count.get_int(0);
    return out;
}

// Changes the case and adds the history row in one transaction, so neither is stored without the
// other. The two checks come before the first write, and their error returns leave without a
// commit.
Result<AppliedCorrection> apply_correction(store::Connection& c, const CorrectionWrite& w) {
    // Column names can't be bound as parameters, so this goes into the SQL text as it is. Callers
    // must pass the name of a known, correctable column.
    const std::string column(w.column);
    store::Transaction tx(c);
    if (w.source_document_id) {
        auto doc = c.prepare("SELECT 1 FROM documents WHERE id = ? AND case_id = ?");
        doc.bind_all(*w.source_document_id, w.case_id);
        if (!doc.step()) {
            return Error{Errc::Invalid, "The source document is not a document of this case."};
        }
    }
    // Read before the update and inside the same transaction, so the history records the value
    // this correction replaced. A null column is kept as no old value.
    auto old = c.prepare("SELECT " + column + " FROM cases WHERE id = ?");
    old.bind(1, w.case_id);
    if (!old.step()) return Error{Errc::NotFound, "Case not found"};
    AppliedCorrection a;
    a.case_id = w.case_id;
    a.field = column;
    a.old_value = old.get_opt_text(0);
    a.new_value = w.value;
    a.source_document_id = w.source_document_id;
    a.source_note = w.source_note;
    a.at = store::now_iso();
    // The case and its history row carry the same time, `a.at`, taken once above.
    c.prepare("UPDATE cases SET " + column + " = ?, updated_at = ? WHERE id = ?")
        .bind_all(w.value, a.at, w.case_id)
        .run();
    c.prepare(
         "INSERT INTO case_field_corrections (case_id, field, old_value, new_value, "
         "source_document_id, source_note, user_id, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(w.case_id, column, a.old_value, w.value, w.source_document_id, w.source_note,
                  w.user_id, a.at)
        .run();
    // Must follow the history insert directly, since another insert on this connection would
    // change the id it returns.
    a.id = c.last_insert_id();
    tx.commit();
    return a;
}

}  // namespace merid::server::cases
