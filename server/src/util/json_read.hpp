#pragma once
// Reading JSON that comes from outside the service (settings files, a provider's feed, an API
// answer): a missing or mistyped field reads as absent instead of failing the whole record.

#include <boost/json.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace merid::server::util {

// The file's JSON object; none when it cannot be read, does not parse, or is not an object.
std::optional<boost::json::object> read_json_object_file(const std::filesystem::path& file);

// o[key] when it is a string, else "".
std::string string_field(const boost::json::object& o, std::string_view key);

}  // namespace merid::server::util
