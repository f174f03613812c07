/*
 * Small text helpers for the templates: replacing, joining, number formatting and capitalization.
 * They keep no state and return new strings, leaving the caller's text unchanged. The
 * capitalization helpers work on UTF-8 bytes and keep the byte length.
 */
#include "text_util.hpp"

#include <array>
#include <cctype>

namespace merid::server::demo::content {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    // An empty search text matches at each position without using up input, so the loop would not
    // end.
    if (from.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skips the inserted text, so replacing "a" with "aa" does not match its own output again.
        pos += to.size();
    }
    return text;
}

// No comma precedes the conjunction: three items give "A, B and C", two give "A and B".
std::string join_list(const std::vector<std::string>& items, std::string_view conjunction) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && i + 1 == items.size()) {
            out.append(" ").append(conjunction).append(" ");
        } else if (i > 0) {
            out.append(", ");
        }
        out += items[i];
    }
    return out;
}

std::string grouped(long long amount) {
    const std::string digits = std::to_string(amount < 0 ? -amount : amount);
    std::string out = amount < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits left are a multiple of three: 1234567 gets one before
        // the 2 and one before the 5. The sign is kept apart so that it is not counted.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string dollars(long long amount) {
    std::string out = "$";
    out.append(grouped(amount));
    return out;
}

// Handles ASCII and the accented letters that start with byte 0xC3, so "é" (C3 A9) becomes "É" (C3
// 89). Other multi-byte characters, such as "§", pass through unchanged.
std::string upper(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            text[i] = static_cast<char>(std::toupper(byte));
        } else if (byte == 0xC3 && i + 1 < text.size()) {
            // Latin-1 lower-case letters U+00E0-U+00FE (not U+00F7) sit 0x20 above their capitals.
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                text[i + 1] = static_cast<char>(next - 0x20);
            // Steps over the second byte, which belongs to the letter just handled.
            ++i;
        }
    }
    return text;
}

std::string capitalize_first(std::string text) {
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80) {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// Outside 0 to 20 the number comes back as digits, so 21 gives "21".
std::string number_word(int n) {
    static constexpr std::array<const char*, 21> kWords = {
        "zero",     "one",     "two",     "three",     "four",     "five",     "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    return n >= 0 && n <= 20 ? kWords[static_cast<std::size_t>(n)] : std::to_string(n);
}

}  // namespace merid::server::demo::content
