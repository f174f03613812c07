/*
 * Converts UTF-8 to WinAnsi in two steps that can be used apart. to_winansi is strict and throws
 * on what it cannot encode, while fit_winansi replaces or drops such input and returns UTF-8 that
 * to_winansi will take. Both read characters through decode_one, which moves the caller's index
 * past each one.
 */
#include "pdf/winansi.hpp"

#include <array>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace merid::server::pdf {
namespace {

// The code points Windows-1252 places in 0x80-0x9F.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> kHighPunctuation = {{
    {U'\u20AC', 0x80}, {U'\u201A', 0x82}, {U'\u0192', 0x83}, {U'\u201E', 0x84}, {U'\u2026', 0x85},
    {U'\u2020', 0x86}, {U'\u2021', 0x87}, {U'\u02C6', 0x88}, {U'\u2030', 0x89}, {U'\u0160', 0x8A},
    {U'\u2039', 0x8B}, {U'\u0152', 0x8C}, {U'\u017D', 0x8E}, {U'\u2018', 0x91}, {U'\u2019', 0x92},
    {U'\u201C', 0x93}, {U'\u201D', 0x94}, {U'\u2022', 0x95}, {U'\u2013', 0x96}, {U'\u2014', 0x97},
    {U'\u02DC', 0x98}, {U'\u2122', 0x99}, {U'\u0161', 0x9A}, {U'\u203A', 0x9B}, {U'\u0153', 0x9C},
    {U'\u017E', 0x9E}, {U'\u0178', 0x9F},
}};

// Decodes the character at i, which must be inside text. i moves on success alone; a throw leaves
// it at the lead byte. E2 80 9D gives 0x02, then 0x80, then 0x201D.
char32_t decode_one(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        throw std::invalid_argument("malformed UTF-8");
    }
    // The last continuation byte must exist: a three-byte lead at index 5 needs a size of at least
    // 8.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        throw std::invalid_argument("truncated UTF-8");
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8");
        cp = (cp << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool has_winansi_form(char32_t cp) {
    // The same ranges are tested in to_winansi. Change both together, or fit_winansi will pass
    // text that to_winansi refuses.
    if (cp == U'\n' || (cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) return true;
    for (const auto& entry : kHighPunctuation) {
        if (entry.first == cp) return true;
    }
    return false;
}

}  // namespace

std::string fit_winansi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        char32_t cp = 0;
        try {
            cp = decode_one(utf8, i);
        } catch (const std::invalid_argument&) {
            // Skips one byte, not the supposed length, so a valid character after a broken lead
            // survives: E2 followed by "A" becomes "?A".
            i = start + 1;
            out.push_back('?');
            continue;
        }
        if (cp == U'\t') {
            out.push_back(' ');
        } else if (cp < 0x20 && cp != U'\n') {
            continue;
        } else if (has_winansi_form(cp)) {
            // Copies the original UTF-8 bytes, since conversion is left to to_winansi.
            out.append(utf8.substr(start, i - start));
        } else {
            out.push_back('?');
        }
    }
    return out;
}

std::string to_winansi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = decode_one(utf8, i);
        // These code points equal their WinAnsi bytes, so é, U+00E9, becomes E9. A tab is not
        // among them and throws below.
        if (cp == U'\n' || (cp >= 0x20 && cp < 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        bool mapped = false;
        for (const auto& [code_point, byte] : kHighPunctuation) {
            if (code_point == cp) {
                out.push_back(static_cast<char>(byte));
                mapped = true;
                break;
            }
        }
        if (!mapped) {
            // decode_one yields at most 21 bits, six hex digits, so the message fits.
            char message[48];
            std::snprintf(message, sizeof message, "character U+%04X has no WinAnsi form",
                          static_cast<unsigned>(cp));
            throw std::invalid_argument(message);
        }
    }
    return out;
}

}  // namespace merid::server::pdf
