#include "cases/store.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "auth/access.hpp"
#include "store/row_json.hpp"

namespace merid::server::cases {

using store::put_text;

namespace {

constexpr size_t kMaxSearchWords = 8;

constexpr const char* kListColumns =
    "c.id, c.case_caption, c.claimant_name, c.nyscef_index_number, c.court, c.county, "
    "c.operating_entity, c.accident_date, c.is_priority, c.priority_decided, c.last_docket_count, "
    "c.defense_firm, c.case_status, c.case_stage, "
    "(SELECT COUNT(*) FROM documents d WHERE d.case_id = c.id AND d.is_dismissed = 0 "
    "AND d.is_junk = 0) AS doc_count";

// The searchable names of a case, lower-cased, in one text.
constexpr const char* kSearchText =
    "lower(coalesce(c.case_caption, '') || ' ' || coalesce(c.claimant_name, '') || ' ' || "
    "coalesce(c.nyscef_index_number, '') || ' ' || coalesce(c.operating_entity, '') || ' ' || "
    "coalesce(c.county, '') || ' ' || coalesce(c.court, ''))";

json::object list_record(const store::Statement& st) {
    json::object o;
    put_case_identity(o, st);
    if (!st.is_null(10)) o["last_docket_count"] = st.get_int(10);
    put_text(o, "defense_firm", st, 11);
    put_text(o, "case_status", st, 12);
    put_text(o, "case_stage", st, 13);
    o["doc_count"] = st.get_int(14);
    return o;
}

std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w && words.size() < kMaxSearchWords;) {
        std::transform(w.begin(), w.end(), w.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        words.push_back(std::move(w));
    }
    return words;
}

}  // namespace

void put_case_identity(json::object& o, const store::Statement& st) {
    o["id"] = st.get_int(0);
    put_text(o, "case_caption", st, 1);
    put_text(o, "claimant_name", st, 2);
    put_text(o, "nyscef_index_number", st, 3);
    put_text(o, "court", st, 4);
    put_text(o, "county", st, 5);
    put_text(o, "operating_entity", st, 6);
    put_text(o, "accident_date", st, 7);
    if (st.get_int(9) != 0) o["is_priority"] = st.get_int(8) != 0;
}

std::string like_contains(std::string_view word) {
    std::string out = "%";
    for (char ch : word) {
        if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
        out += ch;
    }
    out += '%';
    return out;
}

json::array list_cases(store::Connection& c, const http::Principal& who, const CaseListFilter& f) {
    const auto scope = auth::case_scope(who);
    std::string sql =
        std::string("SELECT ") + kListColumns + " FROM cases c WHERE " + scope.condition;
    if (!f.include_skeleton) sql += " AND c.is_skeleton = 0";
    const auto words = f.search ? words_of(*f.search) : std::vector<std::string>{};
    for (size_t i = 0; i < words.size(); ++i)
        sql += std::string(" AND ") + kSearchText + " LIKE ? ESCAPE '\\'";
    if (f.county) sql += " AND lower(c.county) = lower(?)";
    if (f.case_stage) sql += " AND c.case_stage = ?";
    sql += " ORDER BY c.updated_at DESC, c.id DESC LIMIT ?";

    auto st = c.prepare(sql);
    int i = scope.bind(st, 1);
    for (const auto& w : words) st.bind(i++, like_contains(w));
    if (f.county) st.bind(i++, *f.county);
    if (f.case_stage) st.bind(i++, *f.case_stage);
    st.bind(i, f.limit);

    json::array rows;
    rows.reserve(static_cast<size_t>(std::min<std::int64_t>(f.limit, 1024)));
    while (st.step()) rows.emplace_back(list_record(st));
    return rows;
}

std::optional<json::object> case_list_record(store::Connection& c, const http::Principal& who,
                                             std::int64_t case_id) {
    const auto scope = auth::case_scope(who);
    auto st = c.prepare(std::string("SELECT ") + kListColumns +
                        " FROM cases c WHERE c.id = ? AND " + scope.condition);
    st.bind(1, case_id);
    scope.bind(st, 2);
    if (!st.step()) return std::nullopt;
    return list_record(st);
}

void set_priority(store::Connection& c, std::int64_t case_id, bool is_priority) {
    c.prepare("UPDATE cases SET is_priority = ?, priority_decided = 1, updated_at = ? WHERE id = ?")
        .bind_all(is_priority, store::now_iso(), case_id)
        .run();
}

}  // namespace merid::server::cases
