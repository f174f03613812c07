#pragma once
// Cross-origin requests are allowed only from the configured application origins (the desktop
// scheme origin and the dev server by default), with credentials.

#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace merid::server::http {

class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}

    bool allowed(std::string_view origin) const;
    static bool is_preflight(const Request& req);
    // 204 with the allow headers for a configured origin, 403 for any other.
    Response preflight(const Request& req) const;
    // Adds the allow headers to an actual response when the request's origin is configured.
    void decorate(const Request& req, Response& res) const;

private:
    std::vector<std::string> origins_;
};

}  // namespace merid::server::http
