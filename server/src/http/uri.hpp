#pragma once
// Splits a request target into its decoded path and query parameters.

#include <map>
#include <string>
#include <string_view>

namespace merid::server::http {

// False when the target is not a valid origin-form ("/path?query") or decodes to a path
// holding a NUL byte.
bool parse_target(std::string_view target, std::string& path,
                  std::multimap<std::string, std::string>& query);

std::string url_encode(std::string_view text);

}  // namespace merid::server::http
