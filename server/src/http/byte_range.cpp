/*
 * Turns a Range header into inclusive byte offsets and a file name into a download header, using
 * string work without shared state. parse_range falls back to the whole body wherever the syntax
 * does not fit, so only a well-formed single range gets as far as the size checks.
 */
#include "http/byte_range.hpp"

#include <charconv>

namespace merid::server::http {

namespace {

bool read_number(std::string_view text, std::int64_t& out) {
    // Eighteen digits fit in 64 bits, so the conversion cannot overflow. The digit check also
    // refuses a minus sign, which from_chars would accept.
    if (text.empty() || text.size() > 18) return false;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
    }
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

RangeRequest parse_range(std::string_view header, std::int64_t size) {
    RangeRequest whole;
    header = trim(header);
    constexpr std::string_view unit = "bytes=";
    if (header.size() <= unit.size() || header.substr(0, unit.size()) != unit) return whole;
    const auto spec = trim(header.substr(unit.size()));
    if (spec.find(',') != std::string_view::npos) return whole;
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos) return whole;
    const auto from = trim(spec.substr(0, dash));
    const auto to = trim(spec.substr(dash + 1));
    RangeRequest r{RangeRequest::Kind::Part, 0, 0};
    if (from.empty()) {
        std::int64_t suffix = 0;
        if (!read_number(to, suffix)) return whole;
        if (suffix == 0 || size == 0) return {RangeRequest::Kind::Unsatisfiable, 0, 0};
        // Suffix form, the last bytes of the body: "bytes=-500" of 2000 gives 1500 to 1999, and
        // "bytes=-5000" gives 0 to 1999.
        r.first = suffix >= size ? 0 : size - suffix;
        r.last = size - 1;
        return r;
    }
    if (!read_number(from, r.first)) return whole;
    if (to.empty()) {
        // For an empty body this is -1, but the check of first against size below catches that
        // case.
        r.last = size - 1;
    } else if (!read_number(to, r.last) || r.last < r.first) {
        return whole;
    }
    if (r.first >= size) return {RangeRequest::Kind::Unsatisfiable, 0, 0};
    // An end past the body is cut back: "bytes=1500-9999" of 2000 becomes 1500 to 1999.
    if (r.last >= size) r.last = size - 1;
    return r;
}

std::string content_disposition(std::string_view disposition, std::string_view filename) {
    std::string ascii;
    std::string encoded;
    static constexpr char hex[] = "0123456789ABCDEF";
    // Works byte by byte. A two-byte UTF-8 letter such as C3 A9 becomes %C3%A9 in the encoded name
    // but a single underscore in the fallback, because continuation bytes add nothing there.
    for (unsigned char ch : filename) {
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                           (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '_';
        if (plain) {
            encoded += static_cast<char>(ch);
        } else {
            encoded += '%';
            encoded += hex[ch >> 4];
            encoded += hex[ch & 15];
        }
        // Quotes, backslashes, controls, path separators and non-ASCII bytes never reach the
        // quoted fallback name.
        if (ch >= 0x20 && ch < 0x7f && ch != '"' && ch != '\\' && ch != '/' && ch != ';') {
            ascii += static_cast<char>(ch);
        } else if (ch < 0x80 || (ch & 0xC0) == 0xC0) {
            ascii += '_';
        }
    }
    if (ascii.empty()) ascii = "document";
    std::string out(disposition);
    out += "; filename=\"" + ascii + "\"";
    if (!encoded.empty()) out += "; filename*=UTF-8''" + encoded;
    return out;
}

}  // namespace merid::server::http
