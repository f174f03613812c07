#pragma once
// JSON helpers for request bodies: parsing with clear 400/422 errors and typed field reads.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace merid::server::http {

namespace json = boost::json;

// Parses a request body that must be a JSON object: 400 when it is not JSON, 422 when it is
// JSON but not an object.
json::object parse_object_body(std::string_view body);

// Parses any JSON value: 400 when the body is not JSON.
json::value parse_body(std::string_view body);

// Field reads: a missing or mistyped required field is a 422 naming the field.
std::string require_string(const json::object& o, std::string_view key);
std::optional<std::string> optional_string(const json::object& o, std::string_view key);
std::optional<bool> optional_bool(const json::object& o, std::string_view key);
std::optional<std::int64_t> optional_int(const json::object& o, std::string_view key);

std::string to_text(const json::value& v);

// A response whose body is the value through its one JSON mapping.
template <class T>
Response json_reply(int status, const T& value) {
    return json_response(status, json::serialize(json::value_from(value)));
}

}  // namespace merid::server::http
