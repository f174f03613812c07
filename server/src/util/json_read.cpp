/*
 * Slurps a file and parses it, and picks strings out of the result, turning bad input into an
 * empty value.
 */
#include "util/json_read.hpp"

#include <fstream>
#include <sstream>

namespace merid::server::util {

namespace json = boost::json;

std::optional<json::object> read_json_object_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    // With ec given, parse reports malformed JSON through it instead of throwing.
    boost::system::error_code ec;
    auto v = json::parse(ss.str(), ec);
    if (ec || !v.is_object()) return std::nullopt;
    return std::move(v.as_object());
}

std::string string_field(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

}  // namespace merid::server::util
