#pragma once
// Percent-encoding of a query value or form field (RFC 3986 unreserved characters kept).

#include <cctype>
#include <string>
#include <string_view>

namespace merid::server::pipeline::intake {

inline std::string url_encode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char ch : s) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return out;
}

}  // namespace merid::server::pipeline::intake
