/*
 * Looks up request fields and assembles responses. A request lookup that misses yields an empty
 * view, nullopt or an empty string instead of an error, so callers decide what absence means.
 * Response headers live in an ordered list and are matched without regard to case. Error responses
 * are built through the JSON builder, which goes through the same header setter.
 */
#include "http/message.hpp"

#include <algorithm>
#include <cctype>

#include "http/json.hpp"

namespace merid::server::http {

std::string_view method_name(Method m) {
    switch (m) {
        case Method::Get:
            return "GET";
        case Method::Head:
            return "HEAD";
        case Method::Post:
            return "POST";
        case Method::Put:
            return "PUT";
        case Method::Patch:
            return "PATCH";
        case Method::Delete:
            return "DELETE";
        case Method::Options:
            return "OPTIONS";
        case Method::Other:
            break;
    }
    return "OTHER";
}

// The match is case-sensitive: "get" becomes Method::Other, and method_name then gives "OTHER",
// not the received text.
Method parse_method(std::string_view name) {
    if (name == "GET") return Method::Get;
    if (name == "HEAD") return Method::Head;
    if (name == "POST") return Method::Post;
    if (name == "PUT") return Method::Put;
    if (name == "PATCH") return Method::Patch;
    if (name == "DELETE") return Method::Delete;
    if (name == "OPTIONS") return Method::Options;
    return Method::Other;
}

// The view points into `headers`, so it must not outlive that entry. A missing header and an empty
// one look the same.
std::string_view Request::header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string_view{} : std::string_view{it->second};
}

// A key present without text gives an empty string, not nullopt.
std::optional<std::string> Request::query_value(const std::string& key) const {
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

const std::string& Request::param(const std::string& name) const {
    // Static, so the reference returned on a miss stays valid after the call.
    static const std::string empty;
    auto it = params.find(name);
    return it == params.end() ? empty : it->second;
}

void Response::set_header(std::string name, std::string value) {
    auto same = [&](const auto& h) {
        return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    };
    auto it = std::find_if(headers.begin(), headers.end(), same);
    if (it != headers.end()) {
        // Only the value changes; the name keeps its first spelling and its place in the list.
        it->second = std::move(value);
    } else {
        headers.emplace_back(std::move(name), std::move(value));
    }
}

std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (std::equal(k.begin(), k.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return v;
        }
    }
    return std::nullopt;
}

Response json_response(int status, std::string body) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.set_header("Content-Type", "application/json");
    return r;
}

Response error_response(int status, std::string_view detail) {
    boost::json::object o;
    // The serializer escapes quotes and control characters in `detail`, so any message leaves the
    // JSON well formed.
    o["detail"] = detail;
    return json_response(status, boost::json::serialize(o));
}

Response empty_response(int status) {
    Response r;
    r.status = status;
    return r;
}

}  // namespace merid::server::http
