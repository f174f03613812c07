/*
 * Answers preflight requests and adds CORS headers to other responses, with allowed deciding for
 * both. Origins are compared as exact strings, so scheme, host and port must match the configured
 * text. The origin is echoed back instead of "*", which browsers refuse for requests with
 * credentials.
 */
#include "http/cors.hpp"

#include <algorithm>

namespace merid::server::http {

bool CorsPolicy::allowed(std::string_view origin) const {
    return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

bool CorsPolicy::is_preflight(const Request& req) {
    // An OPTIONS request without both headers is an ordinary request.
    return req.method == Method::Options && !req.header("origin").empty() &&
           !req.header("access-control-request-method").empty();
}

Response CorsPolicy::preflight(const Request& req) const {
    auto origin = req.header("origin");
    if (!allowed(origin)) {
        Response r = error_response(403, "This origin is not allowed.");
        // The refusal depends on the origin too, so a cache must not replay it to another one.
        r.set_header("Vary", "Origin");
        return r;
    }
    Response r = empty_response(204);
    r.set_header("Access-Control-Allow-Origin", std::string(origin));
    r.set_header("Access-Control-Allow-Credentials", "true");
    r.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    r.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    r.set_header("Access-Control-Max-Age", "600");
    r.set_header("Vary", "Origin");
    return r;
}

void CorsPolicy::decorate(const Request& req, Response& res) const {
    auto origin = req.header("origin");
    if (!allowed(origin)) return;
    res.set_header("Access-Control-Allow-Origin", std::string(origin));
    res.set_header("Access-Control-Allow-Credentials", "true");
    // Without this, browsers hide the download name from cross-origin scripts.
    res.set_header("Access-Control-Expose-Headers", "Content-Disposition");
    res.set_header("Vary", "Origin");
}

}  // namespace merid::server::http
