/*
 * Parses request bodies and reads typed fields, turning bad input into client errors through fail.
 * The code after each fail call relies on it not returning. The optional readers treat an explicit
 * null like a missing field, but refuse a value of the wrong type.
 */
#include "http/json.hpp"

#include "http/message.hpp"

namespace merid::server::http {

json::value parse_body(std::string_view body) {
    boost::system::error_code ec;
    // The error_code overload reports bad syntax in ec instead of throwing, so the client gets the
    // 400 below.
    json::value v = json::parse(body, ec);
    if (ec) fail(400, "The request body is not valid JSON.");
    return v;
}

json::object parse_object_body(std::string_view body) {
    json::value v = parse_body(body);
    if (!v.is_object()) fail(422, "The request body must be a JSON object.");
    return std::move(v.as_object());
}

std::string require_string(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    // A null is refused here, while an empty string passes.
    if (!v || !v->is_string()) fail(422, "Field '" + std::string(key) + "' is required.");
    return std::string(v->as_string());
}

std::optional<std::string> optional_string(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) fail(422, "Field '" + std::string(key) + "' must be text.");
    return std::string(v->as_string());
}

std::optional<bool> optional_bool(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_bool()) fail(422, "Field '" + std::string(key) + "' must be true or false.");
    return v->as_bool();
}

std::optional<std::int64_t> optional_int(const json::object& o, std::string_view key) {
    auto* v = o.if_contains(key);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    // Integers above INT64_MAX parse as unsigned and fall through to the error, as does 5.0, which
    // parses as a double.
    if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(v->as_uint64());
    }
    fail(422, "Field '" + std::string(key) + "' must be a whole number.");
}

std::string to_text(const json::value& v) {
    return json::serialize(v);
}

}  // namespace merid::server::http
