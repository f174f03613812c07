#pragma once
// Outgoing HTTP requests to services this one depends on (model providers). HTTPS with the
// system's certificate store and host-name checks; plain HTTP only to a loopback address, so a
// key is never sent in the clear across a network. Boost.Beast stays inside outbound.cpp.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merid::server::net {

struct OutboundRequest {
    std::string method = "POST";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds idle_timeout{60'000};  // longest silence while reading
};

struct OutboundResponse {
    int status = 0;
    std::string content_type;
    std::string retry_after;                      // the Retry-After header, when sent
    std::string cache_control;                    // the Cache-Control header, when sent
    std::optional<std::uint64_t> content_length;  // the declared body length, when sent
    std::string error_body;                       // the start of a non-2xx body (at most 4 KiB)
};

// Connection, TLS, time-out and protocol failures. The message never holds request headers.
struct OutboundError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Why a URL may not be called (not http(s), plain http to a non-loopback host, no host …), or
// nothing when it may.
std::optional<std::string> refuse_url(std::string_view url);

// Sends the request and hands each piece of a 2xx body to `on_body` as it arrives; returning
// false from it stops reading and closes the connection.
OutboundResponse send_streaming(const OutboundRequest& request,
                                const std::function<bool(std::string_view)>& on_body);

// Sends the request and returns a 2xx body whole (at most `limit` bytes, else OutboundError).
OutboundResponse send(const OutboundRequest& request, std::string& body,
                      std::size_t limit = 16 * 1024 * 1024);

// Sends the request and writes a 2xx body to `to` as it arrives (replacing the file). A body
// that ends before its declared length fails with OutboundError and leaves no file behind.
OutboundResponse download_to_file(const OutboundRequest& request, const std::filesystem::path& to);

}  // namespace merid::server::net
