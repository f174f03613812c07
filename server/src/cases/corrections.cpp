#include "cases/corrections.hpp"

#include <array>
#include <string_view>

#include "http/message.hpp"

namespace merid::server::cases {

namespace json = boost::json;

namespace {

enum class Kind { Text, Date, Status, Stage };

struct Correctable {
    std::string_view field;  // also the column name; only these names ever reach SQL
    Kind kind;
};

constexpr std::array<Correctable, 15> kCorrectable = {{
    {"county", Kind::Text},
    {"court", Kind::Text},
    {"assigned_judge", Kind::Text},
    {"case_status", Kind::Status},
    {"case_stage", Kind::Stage},
    {"ias_part", Kind::Text},
    {"next_appearance", Kind::Date},
    {"trial_date", Kind::Date},
    {"accident_date", Kind::Date},
    {"nyscef_index_number", Kind::Text},
    {"operating_entity", Kind::Text},
    {"claimant_name", Kind::Text},
    {"plaintiff_employer", Kind::Text},
    {"employer", Kind::Text},
    {"case_caption", Kind::Text},
}};

constexpr std::array<std::string_view, 8> kStatuses = {
    "active", "pre_suit", "in_suit", "trial_ready", "settled", "dismissed", "disposed", "verdict"};
constexpr std::array<std::string_view, 7> kStages = {
    "pre_suit", "pleadings", "discovery", "depositions", "dispositive_motions",
    "trial",    "resolved"};

constexpr size_t kMaxValue = 500;

template <size_t N>
bool one_of(const std::array<std::string_view, N>& values, const std::string& v) {
    for (auto x : values) {
        if (x == v) return true;
    }
    return false;
}

}  // namespace

bool is_iso_date(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    const int y = std::stoi(s.substr(0, 4));
    const int m = std::stoi(s.substr(5, 2));
    const int d = std::stoi(s.substr(8, 2));
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

json::object correct_field(store::Connection& c, std::int64_t case_id, std::int64_t user_id,
                           const FieldCorrection& f) {
    const Correctable* target = nullptr;
    for (const auto& x : kCorrectable) {
        if (x.field == f.field) target = &x;
    }
    if (!target) http::fail(422, "The field `" + f.field + "` cannot be corrected.");
    if (f.value.empty()) http::fail(422, "The corrected value is empty.");
    if (f.value.size() > kMaxValue) http::fail(422, "The corrected value is too long.");
    switch (target->kind) {
        case Kind::Date:
            if (!is_iso_date(f.value)) http::fail(422, "The value must be a date as YYYY-MM-DD.");
            break;
        case Kind::Status:
            if (!one_of(kStatuses, f.value)) http::fail(422, "That is not a case status.");
            break;
        case Kind::Stage:
            if (!one_of(kStages, f.value)) http::fail(422, "That is not a case stage.");
            break;
        case Kind::Text:
            break;
    }
    const std::string column(target->field);

    store::Transaction tx(c);
    if (f.source_document_id) {
        auto doc = c.prepare("SELECT 1 FROM documents WHERE id = ? AND case_id = ?");
        doc.bind_all(*f.source_document_id, case_id);
        if (!doc.step()) http::fail(422, "The source document is not a document of this case.");
    }
    auto old = c.prepare("SELECT " + column + " FROM cases WHERE id = ?");
    old.bind(1, case_id);
    if (!old.step()) http::fail(404, "Case not found");
    std::optional<std::string> old_value;
    if (!old.is_null(0)) old_value = old.get_text(0);

    const auto now = store::now_iso();
    c.prepare("UPDATE cases SET " + column + " = ?, updated_at = ? WHERE id = ?")
        .bind_all(f.value, now, case_id)
        .run();
    c.prepare(
         "INSERT INTO case_field_corrections (case_id, field, old_value, new_value, "
         "source_document_id, source_note, user_id, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(case_id, column, old_value, f.value, f.source_document_id, f.source_note, user_id,
                  now)
        .run();
    const auto id = c.last_insert_id();
    tx.commit();

    json::object out;
    out["id"] = id;
    out["case_id"] = case_id;
    out["field"] = column;
    out["old_value"] = old_value ? json::value(json::string(*old_value)) : json::value(nullptr);
    out["new_value"] = f.value;
    out["source_document_id"] =
        f.source_document_id ? json::value(*f.source_document_id) : json::value(nullptr);
    out["source_note"] =
        f.source_note ? json::value(json::string(*f.source_note)) : json::value(nullptr);
    out["at"] = now;
    out["provenance"] = "user_confirmed";
    return out;
}

}  // namespace merid::server::cases
