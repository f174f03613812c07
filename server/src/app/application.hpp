#pragma once
// The service as one request handler: CORS, the built interface, and the route table.

#include <memory>

#include "app/services.hpp"
#include "auth/authenticator.hpp"
#include "http/cors.hpp"
#include "http/router.hpp"
#include "http/static_files.hpp"

namespace merid::server::app {

class Application {
public:
    explicit Application(Services& services);

    // Preflights and interface files: quick, answered on the network thread.
    bool handle_inline(http::Request& req, http::Response& res) const;
    // Everything under /api/.
    http::Response handle(http::Request& req) const;
    void log(const http::Request& req, const http::Response& res, double millis) const;

    const http::Router& router() const { return router_; }

private:
    Services& services_;
    http::Router router_;
    auth::Authenticator authenticator_;
    http::CorsPolicy cors_;
    std::unique_ptr<http::StaticFiles> static_files_;
};

// Registers every route of the service.
void register_all_routes(http::Router& router, Services& services);

}  // namespace merid::server::app
