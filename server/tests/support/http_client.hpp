#pragma once
// A small blocking HTTP/1.1 client for black-box tests against the real service on loopback.

#include <cstdint>
#include <map>
#include <string>

namespace merid::test {

struct HttpResult {
    int status = 0;
    std::map<std::string, std::string> headers;  // lower-cased names
    std::string body;
    std::string header(const std::string& lower) const {
        auto it = headers.find(lower);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Sends one request on a fresh connection (Connection: close) and reads the whole answer,
// de-chunking it when needed. `extra_headers` are full lines without CRLF.
HttpResult http_request(std::uint16_t port, const std::string& method, const std::string& target,
                        const std::string& body = {},
                        const std::map<std::string, std::string>& headers = {});

}  // namespace merid::test
