/*
 * Uses Boost.URL to split a request target into decoded parts and to percent-encode everything
 * outside the unreserved characters.
 */
#include "http/uri.hpp"

#include <boost/url/encode.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

namespace merid::server::http {

bool parse_target(std::string_view target, std::string& path,
                  std::multimap<std::string, std::string>& query) {
    auto parsed = boost::urls::parse_origin_form(target);
    if (!parsed) return false;
    const auto& u = *parsed;
    path = std::string(u.path());
    // Checked after decoding, because "%00" becomes a NUL only there.
    if (path.find('\0') != std::string::npos) return false;
    query.clear();
    for (auto param : u.params()) {
        // Repeated keys are all kept; "?a" and "?a=" both give an empty value.
        query.emplace(std::string(param.key), param.has_value ? std::string(param.value) : "");
    }
    return true;
}

std::string url_encode(std::string_view text) {
    return boost::urls::encode(text, boost::urls::unreserved_chars);
}

}  // namespace merid::server::http
