#pragma once
// The service's own request and response types. Handlers see only these; Boost.Beast stays
// inside the listener.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merid::server::http {

enum class Method { Get, Head, Post, Put, Patch, Delete, Options, Other };

std::string_view method_name(Method m);
Method parse_method(std::string_view name);

class BodySource;

// Header names are stored lower-cased.
using Headers = std::map<std::string, std::string>;

// The caller of a request once its bearer token has been verified.
// Name of the cookie that carries the access token for document-text reads.
inline constexpr const char* kDocumentCookie = "merid_doc";

struct Principal {
    std::int64_t user_id = 0;
    std::string role;  // admin | attorney | cfo | viewer
    std::optional<std::int64_t> org_id;
    std::string email;
};

struct Request {
    Method method = Method::Get;
    std::string target;                             // as received: path and query
    std::string path;                               // percent-decoded path
    std::multimap<std::string, std::string> query;  // decoded
    Headers headers;
    std::string body;
    // Set instead of `body` for a route that streams its body; owned by the listener and valid
    // only while the handler runs.
    BodySource* body_source = nullptr;
    std::string remote_address;
    std::map<std::string, std::string> params;  // path template parameters
    std::optional<Principal> principal;         // set by the router for authenticated routes
    std::string route_pattern;                  // the matched route template, for the log

    std::string_view header(const std::string& lower_name) const;
    std::optional<std::string> query_value(const std::string& key) const;
    const std::string& param(const std::string& name) const;
};

// Receives a streamed body. write() returns false once the client has gone away; the
// producer should then stop its work.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool write(std::string chunk) = 0;
    virtual bool client_connected() const = 0;
    // True once the service is stopping and its drain time nearly over: a producer still at work
    // should end its body now, in words the client understands, rather than be cut off.
    virtual bool service_stopping() const { return false; }
};

// A body of unknown length produced after the headers are sent (chunked transfer).
using StreamProducer = std::function<void(BodySink&)>;

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<const std::string> shared_body;  // used instead of `body` when set
    StreamProducer stream;  // when set, `body` is ignored and the body is streamed

    void set_header(std::string name, std::string value);
    std::optional<std::string> header(std::string_view name) const;
};

Response json_response(int status, std::string body);
Response error_response(int status, std::string_view detail);
Response empty_response(int status);

// Thrown by handlers for expected failures; becomes {"detail": …} with the given status.
struct ApiError {
    int status;
    std::string detail;
};

[[noreturn]] inline void fail(int status, std::string detail) {
    throw ApiError{status, std::move(detail)};
}

}  // namespace merid::server::http
