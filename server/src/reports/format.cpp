/*
 * Turns stored values into display text for report cells: dates, dollar amounts, shares and enum
 * keys. The functions keep no state and do not depend on each other; only us_date can refuse its
 * input.
 */
#include "reports/format.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "cases/corrections.hpp"

namespace merid::server::reports {

std::optional<std::string> us_date(std::string_view iso) {
    if (iso.size() < 10) return std::nullopt;
    // Only the first ten characters count, so a timestamp such as "2024-03-05T10:00" gives
    // "03/05/2024".
    const std::string day(iso.substr(0, 10));
    if (!cases::is_iso_date(day)) return std::nullopt;
    return day.substr(5, 2) + "/" + day.substr(8, 2) + "/" + day.substr(0, 4);
}

std::string usd(std::int64_t dollars) {
    const bool negative = dollars < 0;
    // Through unsigned so the most negative value has a magnitude.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(dollars) : static_cast<std::uint64_t>(dollars);
    const std::string digits = std::to_string(magnitude);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: "1000000" has 7, so
        // before index 1 (6 left) and index 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return (negative ? "-$" : "$") + grouped;
}

std::string percent(double share) {
    return std::to_string(static_cast<long long>(std::lround(share * 100))) + "%";
}

std::string title_words(std::string_view key) {
    static constexpr std::array<std::string_view, 6> kAcronyms = {"ebt", "ime", "osha",
                                                                  "mri", "cgl", "dob"};
    static constexpr std::array<std::string_view, 8> kSmall = {"of",  "and", "to", "for",
                                                               "the", "in",  "on", "by"};
    std::string out;
    size_t word_start = 0;
    const auto close_word = [&] {
        const std::string_view word = std::string_view(out).substr(word_start);
        const bool acronym = std::find(kAcronyms.begin(), kAcronyms.end(), word) != kAcronyms.end();
        // A small word stays lower case except at the start: "the_case" becomes "The Case".
        const bool small =
            word_start > 0 && std::find(kSmall.begin(), kSmall.end(), word) != kSmall.end();
        for (size_t i = word_start; i < out.size(); ++i) {
            if (acronym || (i == word_start && !small)) {
                out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
            }
        }
    };
    for (char ch : key) {
        if (ch == '_' || ch == ' ') {
            close_word();
            out += ' ';
            word_start = out.size();
            continue;
        }
        out += ch;
    }
    // The last word has no separator after it, so it is closed here.
    close_word();
    return out;
}

}  // namespace merid::server::reports
