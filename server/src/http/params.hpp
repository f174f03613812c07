#pragma once
// Typed reads of path and query parameters, failing with the status a caller should see.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace merid::server::http {

// A positive decimal id from the path; anything else fails with 404 and `not_found_detail`
// (an id that cannot exist names nothing).
std::int64_t path_id(const Request& req, const std::string& name,
                     std::string_view not_found_detail);

// An integer query value within [min, max]; absent gives `fallback`; anything else is 422.
std::int64_t query_int(const Request& req, const std::string& key, std::int64_t fallback,
                       std::int64_t min, std::int64_t max);

// "true"/"1" and "false"/"0" (any case); absent gives `fallback`; anything else is 422.
bool query_flag(const Request& req, const std::string& key, bool fallback);

// The trimmed query value, or nothing when absent or blank.
std::optional<std::string> query_text(const Request& req, const std::string& key);

// Parses a positive decimal id with no sign, spaces or leading zeros, fitting in 63 bits.
std::optional<std::int64_t> parse_positive_id(std::string_view text);

// True for a lower-case version-4 UUID (8-4-4-4-12 hex, "4" version, 8/9/a/b variant).
bool is_uuid_v4(std::string_view s);

}  // namespace merid::server::http
