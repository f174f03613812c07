/*
 * Reduces mail bodies to plain UTF-8 text with small forward scanners instead of full HTML or RTF
 * parsers, keeping no changing state between calls. HTML goes straight through html_text.
 * Compressed RTF must pass through decompress_rtf first, and the result then goes to rtf_text.
 * Both scanners hand numeric character codes to append_utf8, so that is the one place where code
 * points become bytes. Truncated markup or data ends a scan early, and the text gathered so far is
 * still returned.
 */
#include "pipeline/extract/mail_text.hpp"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace merid::server::pipeline::extract {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes from 0x80 up would be where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Windows-1252's characters at 0x80..0x9F; the rest of the range maps to itself.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// 0x80 becomes 0x20AC through the table, while 0xE9 lies outside the table's range and is returned
// as it is.
std::uint32_t cp1252(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
}

// Takes the text between '&' and ';'. "#65" and "#x41" both append "A"; a number that parses to 0
// or lies beyond Unicode appends nothing. Names are matched without regard to case, and an unknown
// one is put back with its '&' and ';' so no text is lost.
void decode_entity(std::string_view name, std::string& out) {
    if (!name.empty() && name[0] == '#') {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string digits(name.substr(hex ? 2 : 1));
        const auto cp = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
        if (cp > 0 && cp < 0x110000) append_utf8(out, static_cast<std::uint32_t>(cp));
        return;
    }
    const auto n = lower(name);
    if (n == "amp")
        out += '&';
    else if (n == "lt")
        out += '<';
    else if (n == "gt")
        out += '>';
    else if (n == "quot")
        out += '"';
    else if (n == "apos")
        out += '\'';
    else if (n == "nbsp")
        out += ' ';
    else
        out += "&" + std::string(name) + ";";
}

// Expects a lower-case name. html_text asks this for opening and closing tags alike, so "<p>a</p>"
// gives a line break on both sides of the "a".
bool is_block(const std::string& tag) {
    static const char* const kBlocks[] = {"p",  "br", "div", "tr", "li",    "h1",         "h2",
                                          "h3", "h4", "h5",  "h6", "table", "blockquote", "hr"};
    for (const char* b : kBlocks)
        if (tag == b) return true;
    return false;
}

}  // namespace

// Picks one to four bytes by the size of the code point and spreads its bits six at a time over
// the continuation bytes. 0x20AC takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Works in two passes: the first drops tags and decodes references into `out`, the second tidies
// blanks. Tidying has to come last, because tags, table cells and references all add blanks of
// their own.
std::string html_text(std::string_view html) {
    std::string out;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            // Comments are handled before tags, since a '>' inside a comment would otherwise end
            // it too soon. An unclosed comment swallows the rest of the input.
            if (html.substr(i, 4) == "<!--") {
                const auto end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            const auto end = html.find('>', i);
            // A '<' with no '>' after it ends the scan, and what follows is dropped.
            if (end == std::string_view::npos) break;
            auto inner = html.substr(i + 1, end - i - 1);
            const bool closing = !inner.empty() && inner[0] == '/';
            if (closing) inner.remove_prefix(1);
            std::size_t k = 0;
            while (k < inner.size() && (std::isalnum(static_cast<unsigned char>(inner[k])))) ++k;
            const auto tag = lower(inner.substr(0, k));
            i = end + 1;
            // The content is skipped by jumping to the closing tag, not past it, so the next turn
            // of the loop consumes that tag in the usual way. Without a closing tag the rest of
            // the document is skipped.
            if (!closing &&
                (tag == "script" || tag == "style" || tag == "head" || tag == "title")) {
                const auto close = lower(html.substr(i)).find("</" + tag);
                i = close == std::string::npos ? html.size() : i + close;
                continue;
            }
            if (is_block(tag))
                out += '\n';
            else if (tag == "td" || tag == "th")
                out += closing ? "" : " ";
            continue;
        }
        if (c == '&') {
            const auto semi = html.find(';', i);
            // The distance limit allows names of up to nine characters, so a bare '&' in running
            // text is not paired with a semicolon far behind it. Such a '&' falls through and is
            // copied as it stands.
            if (semi != std::string_view::npos && semi - i <= 10) {
                decode_entity(html.substr(i + 1, semi - i - 1), out);
                i = semi + 1;
                continue;
            }
        }
        // Line ends in the HTML source are only white space; the line breaks of the result come
        // from block tags or numeric references.
        if (c == '\r' || c == '\n' || c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
        ++i;
    }
    // Runs of blanks within a line are one blank.
    std::string tidy;
    for (char ch : out) {
        // A blank is dropped after another blank or a line break, and a line break removes the
        // blank before it, so "a \n b" becomes "a\nb". Consecutive line breaks are kept.
        if (ch == ' ' && !tidy.empty() && (tidy.back() == ' ' || tidy.back() == '\n')) continue;
        if (ch == '\n' && !tidy.empty() && tidy.back() == ' ') tidy.pop_back();
        tidy += ch;
    }
    return tidy;
}

// A 16-byte header is followed by either plain RTF or LZ77-style data. Too short a header or an
// unknown kind gives nullopt; data that stops midway gives what was decoded up to there.
std::optional<std::string> decompress_rtf(std::string_view b) {
    if (b.size() < 16) return std::nullopt;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    const auto raw_size = u32(4);
    const auto kind = u32(8);
    constexpr std::uint32_t kCompressed = 0x75465A4C;  // "LZFu"
    constexpr std::uint32_t kPlain = 0x414C454D;       // "MELA"
    if (kind == kPlain)
        return std::string(b.substr(16, std::min<std::size_t>(raw_size, b.size() - 16)));
    if (kind != kCompressed) return std::nullopt;
    // Both sides start with this text already in the dictionary, so early references can point
    // into it. Changing a single character would garble the output, as would starting `write`
    // anywhere but just after it.
    static const std::string kPrebuf =
        "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
        "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
        "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";
    std::vector<char> dict(4096, '\0');
    std::copy(kPrebuf.begin(), kPrebuf.end(), dict.begin());
    std::size_t write = kPrebuf.size();
    std::string out;
    out.reserve(std::min<std::uint32_t>(raw_size, 64u << 20));
    std::size_t i = 16;
    while (i < b.size()) {
        const auto control = static_cast<unsigned char>(b[i++]);
        // Each control byte describes the next eight items, lowest bit first: a set bit means a
        // two-byte reference, a clear bit one literal byte.
        for (int bit = 0; bit < 8 && i < b.size(); ++bit) {
            if (control & (1 << bit)) {
                if (i + 1 >= b.size()) return out;
                const auto token = static_cast<unsigned>(static_cast<unsigned char>(b[i])) << 8 |
                                   static_cast<unsigned char>(b[i + 1]);
                i += 2;
                // The upper 12 bits are a position in the dictionary and the lower 4 the length
                // less two. Token 0x0A43 means five characters from position 164.
                const std::size_t offset = token >> 4;
                const std::size_t length = (token & 0xF) + 2;
                // A reference to the current write position marks the end of the data.
                if (offset == write % 4096) return out;
                for (std::size_t k = 0; k < length; ++k) {
                    // Copying must go one character at a time with the dictionary updated in step,
                    // because a reference may overlap what it is writing: starting one before
                    // `write`, it repeats the last character. `write` only grows and is wrapped at
                    // each use.
                    const char ch = dict[(offset + k) % 4096];
                    out += ch;
                    dict[write % 4096] = ch;
                    ++write;
                }
            } else {
                const char ch = b[i++];
                out += ch;
                dict[write % 4096] = ch;
                ++write;
            }
            if (out.size() > raw_size + 4096) return out;
        }
    }
    return out;
}

// Follows group nesting with a stack, so that leaving a group restores the settings of the one
// around it. Text is emitted only while the current group is not skipped.
std::string rtf_text(std::string_view rtf) {
    std::string out;
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    std::vector<Group> stack{{}};
    int skip_chars = 0;  // fallback characters after \uN still to skip
    std::size_t i = 0;
    auto emit_byte = [&](unsigned char b) {
        if (stack.back().skip) return;
        if (skip_chars > 0) {
            --skip_chars;
            return;
        }
        append_utf8(out, cp1252(b));
    };
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            // The new group starts as a copy of its parent, so everything nested in a skipped
            // group is skipped too.
            stack.push_back(stack.back());
            ++i;
            // "\*" marks a destination that a reader may ignore if it does not know it; here each
            // of them is ignored.
            if (rtf.substr(i, 2) == "\\*") stack.back().skip = true;
            continue;
        }
        if (c == '}') {
            // The outermost entry stays even when there are too many closing braces, as the code
            // below relies on stack.back() existing.
            if (stack.size() > 1) stack.pop_back();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emit_byte(static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        ++i;
        if (i >= rtf.size()) break;
        const char n = rtf[i];
        if (n == '\\' || n == '{' || n == '}') {
            emit_byte(static_cast<unsigned char>(n));
            ++i;
            continue;
        }
        if (n == '\'') {
            // The two hex digits name one Windows-1252 byte, so \'80 comes out as the euro sign.
            // The index moves on by three for the quote and both digits, even when the input ends
            // before them.
            if (i + 2 < rtf.size()) {
                const std::string hex(rtf.substr(i + 1, 2));
                emit_byte(static_cast<unsigned char>(std::strtoul(hex.c_str(), nullptr, 16)));
            }
            i += 3;
            continue;
        }
        if (n == '~') {
            emit_byte(' ');
            ++i;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(n))) {
            ++i;
            continue;
        }
        std::size_t k = i;
        while (k < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[k]))) ++k;
        const std::string word(rtf.substr(i, k - i));
        std::size_t d = k;
        if (d < rtf.size() && (rtf[d] == '-' || std::isdigit(static_cast<unsigned char>(rtf[d]))))
            ++d;
        while (d < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[d]))) ++d;
        const std::string number(rtf.substr(k, d - k));
        i = d;
        // One space after a control word is its delimiter and not text; a second space would be
        // kept.
        if (i < rtf.size() && rtf[i] == ' ') ++i;
        auto& g = stack.back();
        if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
            word == "pict" || word == "header" || word == "footer" || word == "object") {
            g.skip = true;
        } else if (word == "par" || word == "line" || word == "row") {
            if (!g.skip) out += '\n';
        } else if (word == "tab" || word == "cell") {
            if (!g.skip) out += ' ';
        } else if (word == "uc") {
            g.uc = std::atoi(number.c_str());
        } else if (word == "u" && !number.empty()) {
            long v = std::strtol(number.c_str(), nullptr, 10);
            if (v < 0) v += 65536;
            if (!g.skip) append_utf8(out, static_cast<std::uint32_t>(v));
            skip_chars = g.uc;
        }
    }
    return out;
}

}  // namespace merid::server::pipeline::extract
