/*
 * Checks a user's correction to one field of a case and passes it on to be stored. correct_field
 * looks the field name up in a fixed table, whose kind selects the check for the value, and then
 * fills a CorrectionWrite for apply_correction. A failed check returns an Invalid error with a
 * sentence about the cause, before anything is written. The date and stage checks are also
 * available on their own.
 */
#include "cases/corrections.hpp"

#include <array>
#include <string_view>

#include "cases/store.hpp"
#include "util/ny_county.hpp"

namespace merid::server::cases {

namespace {

// Selects the check in correct_field. A new kind needs its own case there, or its values would be
// written with only the empty and length checks.
enum class Kind { Text, County, Date, Status, Stage };

struct Correctable {
    std::string_view field;  // also the column name; only these names ever reach SQL
    Kind kind;
};

// The size must match the number of entries: a larger one would leave an entry with an empty name,
// which an empty field name would match.
constexpr std::array<Correctable, 15> kCorrectable = {{
    {"county", Kind::County},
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

// Counted in bytes, not characters; exactly 500 is still accepted.
constexpr size_t kMaxValue = 500;

Error invalid(std::string detail) {
    return {Errc::Invalid, std::move(detail)};
}

// The comparison is exact, so "Active" does not match "active".
template <size_t N>
bool one_of(const std::array<std::string_view, N>& values, const std::string& v) {
    for (auto x : values) {
        if (x == v) return true;
    }
    return false;
}

}  // namespace

bool is_case_stage(const std::string& s) {
    return one_of(kStages, s);
}

// The order of the checks matters: the length comes before the indexing, the digits before
// std::stoi, which would throw on other text, and the month range before the lookup in kDays.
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
    // February gets one day more in a leap year: 2024-02-29 passes and 2023-02-29 does not. Of the
    // century years only those divisible by 400 are leap, so 2000 has a 29 February and 1900 has
    // none.
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

Result<AppliedCorrection> correct_field(store::Connection& c, std::int64_t case_id,
                                        std::int64_t user_id, const FieldCorrection& f) {
    const Correctable* target = nullptr;
    for (const auto& x : kCorrectable) {
        if (x.field == f.field) target = &x;
    }
    if (!target) return invalid("The field `" + f.field + "` cannot be corrected.");
    if (f.value.empty()) return invalid("The corrected value is empty.");
    if (f.value.size() > kMaxValue) return invalid("The corrected value is too long.");
    std::string value = f.value;
    switch (target->kind) {
        case Kind::County: {
            auto county = util::canonical_ny_county(value);
            if (!county) {
                return invalid("\"" + value + "\" is not one of New York State's 62 counties.");
            }
            // The canonical name replaces what was typed, so the county is the one kind whose
            // stored value can differ from the input.
            value = std::move(*county);
            break;
        }
        case Kind::Date:
            if (!is_iso_date(f.value)) return invalid("The value must be a date as YYYY-MM-DD.");
            break;
        case Kind::Status:
            if (!one_of(kStatuses, f.value)) return invalid("That is not a case status.");
            break;
        case Kind::Stage:
            if (!one_of(kStages, f.value)) return invalid("That is not a case stage.");
            break;
        case Kind::Text:
            break;
    }
    CorrectionWrite w;
    w.case_id = case_id;
    w.user_id = user_id;
    // Taken from the table entry, not from the request, so the column name is one of the constants
    // above.
    w.column = target->field;
    w.value = std::move(value);
    w.source_document_id = f.source_document_id;
    w.source_note = f.source_note;
    return apply_correction(c, w);
}

}  // namespace merid::server::cases
