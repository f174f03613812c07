/*
 * Turns raw path and query text into typed values, and reports bad input by throwing ApiError
 * through fail(). Path ids go through the strict id parser and end in 404, while query readers
 * trim first and end in 422. An absent query key is never an error: it gives the fallback or
 * nullopt.
 */
#include "http/params.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace merid::server::http {

namespace {

// Returns a view into the caller's text, so that text must outlive the result. The casts matter
// because isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return out;
}

}  // namespace

std::optional<std::int64_t> parse_positive_id(std::string_view text) {
    // The largest int64, 9223372036854775807, has 19 digits, so longer text cannot fit. Refusing a
    // leading '0' also rules out zero and gives each id one spelling.
    if (text.empty() || text.size() > 19 || text.front() == '0') return std::nullopt;
    // from_chars would accept a minus sign, so the digits are checked first.
    if (!std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Nineteen digits can still overflow: 9999999999999999999 sets `ec` and is refused here.
    if (ec != std::errc() || ptr != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

bool is_uuid_v4(std::string_view s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (ch != '-') return false;
        } else if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) {
            return false;
        }
    }
    // Index 14 opens the third group (the version) and index 19 the fourth (the variant).
    return s[14] == '4' && (s[19] == '8' || s[19] == '9' || s[19] == 'a' || s[19] == 'b');
}

std::int64_t path_id(const Request& req, const std::string& name,
                     std::string_view not_found_detail) {
    auto it = req.params.find(name);
    if (it == req.params.end()) fail(404, std::string(not_found_detail));
    auto id = parse_positive_id(it->second);
    if (!id) fail(404, std::string(not_found_detail));
    return *id;
}

std::int64_t query_int(const Request& req, const std::string& key, std::int64_t fallback,
                       std::int64_t min, std::int64_t max) {
    auto raw = req.query_value(key);
    if (!raw) return fallback;
    auto text = trim(*raw);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use: "12abc" yields 12 with `ptr` at 'a',
    // so the end check refuses it. A key that is present but blank fails too, rather than taking
    // the fallback.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || v < min ||
        v > max) {
        fail(422, "`" + key + "` must be a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max) + ".");
    }
    return v;
}

bool query_flag(const Request& req, const std::string& key, bool fallback) {
    auto raw = req.query_value(key);
    if (!raw) return fallback;
    auto v = lower(trim(*raw));
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    // fail() is [[noreturn]], so no return value is needed after it.
    fail(422, "`" + key + "` must be true or false.");
}

std::optional<std::string> query_text(const Request& req, const std::string& key) {
    auto raw = req.query_value(key);
    if (!raw) return std::nullopt;
    auto text = trim(*raw);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

}  // namespace merid::server::http
