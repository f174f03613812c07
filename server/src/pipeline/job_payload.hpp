#pragma once
// Reading a job's JSON payload: anything malformed reads as empty.

#include <boost/json.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merid::server::pipeline {

inline boost::json::object payload_object(const std::string& text) {
    boost::system::error_code ec;
    auto v = boost::json::parse(text, ec);
    if (ec || !v.is_object()) return {};
    return std::move(v.as_object());
}

// The whole numbers of the array member `key`.
inline std::vector<std::int64_t> payload_ids(const boost::json::object& o, std::string_view key) {
    std::vector<std::int64_t> out;
    if (const auto* a = o.if_contains(key); a && a->is_array()) {
        for (const auto& v : a->as_array()) {
            if (v.is_int64()) out.push_back(v.as_int64());
        }
    }
    return out;
}

// The whole number member `key`, or `fallback`.
inline std::int64_t payload_int(const boost::json::object& o, std::string_view key,
                                std::int64_t fallback) {
    const auto* v = o.if_contains(key);
    return v && v->is_int64() ? v->as_int64() : fallback;
}

}  // namespace merid::server::pipeline
