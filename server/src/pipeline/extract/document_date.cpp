/*
 * Finds a date by running four patterns over a string: year first, eight digits, month first, and
 * month in words. Each pattern offers its first match that is a real calendar day, and the offer
 * that stands earliest in the string wins. The file name is searched first, and the text only when
 * the name yields nothing.
 */
#include "pipeline/extract/document_date.hpp"

#include <cctype>
#include <cstdio>
#include <regex>

namespace merid::server::pipeline::extract {

namespace {

// Only the opening of the text is searched: a letter or pleading states its date there.
constexpr std::size_t kTextWindow = 4000;

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Two-digit years from 50 to 99 fall in the 1900s and the others in the 2000s, so 3-5-24 becomes
// 2024-03-05. The month is checked before it is used as an index into kDays. A day such as 2/30/24
// yields nothing.
std::optional<std::string> iso(int y, int m, int d) {
    if (y < 100) y += y >= 50 ? 1900 : 2000;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1950 || y > 2099 || m < 1 || m > 12 || d < 1) return std::nullopt;
    if (d > kDays[m - 1] + (m == 2 && leap(y) ? 1 : 0)) return std::nullopt;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return std::string(buf);
}

// Three letters tell the months apart, so "Sept" and "September" both give 9. An unknown name
// gives 0, which iso() refuses.
int month_of(const std::string& name) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    std::string low;
    for (char c : name.substr(0, 3))
        low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 12; ++i)
        if (low == kMonths[i]) return i + 1;
    return 0;
}

struct Found {
    std::size_t at = std::string::npos;
    std::string date;
};

// On equal positions the date offered first stays, so the order of the each() calls below breaks
// ties.
void consider(Found& best, std::size_t at, std::optional<std::string> date) {
    if (date && at < best.at) best = {at, *date};
}

std::optional<std::string> first_date(const std::string& s) {
    // This regex grammar has no lookbehind, so the character before the date is matched as part of
    // the pattern. Group 1 is where the date itself starts.
    static const std::regex kIso(
        R"((?:^|[^0-9])((?:19|20)\d\d)[-_.](\d{1,2})[-_.](\d{1,2})(?![0-9]))");
    static const std::regex kCompact(R"((?:^|[^0-9])((?:19|20)\d\d)(\d\d)(\d\d)(?![0-9]))");
    static const std::regex kUs(R"((?:^|[^0-9])(\d{1,2})[-/.](\d{1,2})[-/.](\d{4}|\d\d)(?![0-9]))");
    static const std::regex kWords(
        R"(\b(Jan(?:uary)?|Feb(?:ruary)?|Mar(?:ch)?|Apr(?:il)?|May|June?|July?|Aug(?:ust)?|Sep(?:t(?:ember)?)?|Oct(?:ober)?|Nov(?:ember)?|Dec(?:ember)?)\.?\s+(\d{1,2})(?:st|nd|rd|th)?,?\s+(\d{4})\b)",
        std::regex::icase);
    Found best;
    std::smatch m;
    auto each = [&](const std::regex& re, auto&& make) {
        // A match that is no real day, such as 13/45/2024, is passed over and the search goes on.
        // The first real one ends it, since later matches of the same pattern cannot stand
        // earlier.
        for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator();
             ++it) {
            const auto& match = *it;
            if (auto d = make(match)) {
                // The position of group 1, not of the whole match, which may begin one character
                // sooner; only so can the patterns be compared.
                consider(best, static_cast<std::size_t>(match.position(1)), d);
                break;
            }
        }
    };
    // The patterns admit at most four digits here, so stoi can neither fail nor overflow.
    auto num = [](const std::ssub_match& sm) { return std::stoi(sm.str()); };
    each(kIso, [&](const std::smatch& x) { return iso(num(x[1]), num(x[2]), num(x[3])); });
    each(kCompact, [&](const std::smatch& x) { return iso(num(x[1]), num(x[2]), num(x[3])); });
    // The groups come as month, day, year and are reordered for iso(): 05/03/2024 is the third of
    // May.
    each(kUs, [&](const std::smatch& x) { return iso(num(x[3]), num(x[1]), num(x[2])); });
    each(kWords,
         [&](const std::smatch& x) { return iso(num(x[3]), month_of(x[1].str()), num(x[2])); });
    (void)m;
    if (best.at == std::string::npos) return std::nullopt;
    return best.date;
}

}  // namespace

std::optional<std::string> find_document_date(std::string_view filename, std::string_view text) {
    if (auto d = first_date(std::string(filename))) return d;
    return first_date(std::string(text.substr(0, kTextWindow)));
}

}  // namespace merid::server::pipeline::extract
