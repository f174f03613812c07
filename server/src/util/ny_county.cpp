/*
 * Matches free text against a fixed table of county names. The text is cut into lower-case words,
 * the optional parts are normalised, and the words are joined again with single spaces. That key
 * is compared with each table entry in lower case, so the result has the table's spelling.
 */
#include "util/ny_county.hpp"

#include <array>
#include <cctype>
#include <vector>

namespace merid::server::util {

namespace {

constexpr std::array<std::string_view, 62> kCounties = {
    "Albany",     "Allegany",   "Bronx",        "Broome",     "Cattaraugus", "Cayuga",
    "Chautauqua", "Chemung",    "Chenango",     "Clinton",    "Columbia",    "Cortland",
    "Delaware",   "Dutchess",   "Erie",         "Essex",      "Franklin",    "Fulton",
    "Genesee",    "Greene",     "Hamilton",     "Herkimer",   "Jefferson",   "Kings",
    "Lewis",      "Livingston", "Madison",      "Monroe",     "Montgomery",  "Nassau",
    "New York",   "Niagara",    "Oneida",       "Onondaga",   "Ontario",     "Orange",
    "Orleans",    "Oswego",     "Otsego",       "Putnam",     "Queens",      "Rensselaer",
    "Richmond",   "Rockland",   "St. Lawrence", "Saratoga",   "Schenectady", "Schoharie",
    "Schuyler",   "Seneca",     "Steuben",      "Suffolk",    "Sullivan",    "Tioga",
    "Tompkins",   "Ulster",     "Warren",       "Washington", "Wayne",       "Westchester",
    "Wyoming",    "Yates"};

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

bool is_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v';
}

}  // namespace

std::optional<std::string> canonical_ny_county(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && is_space(text[i])) ++i;
        const auto start = i;
        while (i < text.size() && !is_space(text[i])) ++i;
        // Trailing spaces leave i equal to start, so no empty word is stored.
        if (i > start) words.push_back(lower(text.substr(start, i - start)));
    }
    // A lone "County" is kept as a word and then matches nothing.
    if (words.size() > 1 && words.back() == "county") words.pop_back();
    if (words.empty()) return std::nullopt;
    // "  st LAWRENCE county" becomes the key "st. lawrence" and returns "St. Lawrence".
    if (words.front() == "saint" || words.front() == "st") words.front() = "st.";
    std::string key;
    for (const auto& w : words) key += (key.empty() ? "" : " ") + w;
    for (auto name : kCounties) {
        if (lower(name) == key) return std::string(name);
    }
    return std::nullopt;
}

}  // namespace merid::server::util
