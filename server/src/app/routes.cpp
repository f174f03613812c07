/*
 * Builds the route table once, then takes requests through it in two stages. handle_inline answers
 * preflights and interface files itself and returns false for what belongs to handle, which passes
 * the gateway path to the agents code and the rest to the router. log reads the route pattern,
 * principal and status that the earlier stages leave behind, so it comes last. Handlers and
 * Application share one Services object by reference, which must outlive them.
 */
#include <spdlog/spdlog.h>

#include "admin/access_routes.hpp"
#include "admin/silo_health.hpp"
#include "admin/users_routes.hpp"
#include "agents/gateway.hpp"
#include "agents/key_routes.hpp"
#include "app/application.hpp"
#include "auth/routes.hpp"
#include "cases/routes.hpp"
#include "cases/team_routes.hpp"
#include "chat/provider_key_routes.hpp"
#include "chat/routes.hpp"
#include "docket/routes.hpp"
#include "documents/routes.hpp"
#include "exhibits/routes.hpp"
#include "intelligence/routes.hpp"
#include "messages/routes.hpp"
#include "notes/routes.hpp"
#include "pipeline/intake/routes.hpp"
#include "pipeline/queue_routes.hpp"
#include "pipeline/recovery_routes.hpp"
#include "pipeline/review_routes.hpp"
#include "pipeline/upload_routes.hpp"
#include "prefs/routes.hpp"
#include "reports/routes.hpp"
#include "submissions/routes.hpp"
#include "telemetry/routes.hpp"
#include "workflows/routes.hpp"

namespace merid::server::app {

using http::Request;
using http::Response;

void register_all_routes(http::Router& r, Services& s) {
    // Answered from a constant without touching the store: an ok says that requests are being
    // handled, not that the database works.
    r.add(http::Method::Get, "/api/health", http::Access::public_route(),
          [](Request&) { return http::json_response(200, R"({"status":"ok"})"); });
    auth::register_auth_routes(r, s);
    prefs::register_prefs_routes(r, s);
    cases::register_case_routes(r, s);
    cases::register_team_routes(r, s);
    notes::register_note_routes(r, s);
    messages::register_message_routes(r, s);
    admin::register_user_directory_routes(r, s);
    agents::register_agent_key_routes(r, s);
    admin::register_access_routes(r, s);
    chat::register_provider_key_routes(r, s);
    chat::register_chat_routes(r, s);
    documents::register_document_routes(r, s);
    pipeline::register_upload_routes(r, s);
    telemetry::register_telemetry_routes(r, s);
    pipeline::register_recovery_routes(r, s);
    pipeline::register_queue_routes(r, s);
    pipeline::register_review_routes(r, s);
    reports::register_report_routes(r, s);
    intelligence::register_intelligence_routes(r, s);
    exhibits::register_exhibit_routes(r, s);
    docket::register_docket_routes(r, s);
    pipeline::intake::register_intake_routes(r, s);
    submissions::register_submission_routes(r, s);
    admin::register_silo_health_routes(r, s);
    workflows::register_workflow_routes(r, s);
}

// The authenticator borrows the Auth0 verifier as a raw pointer, null when no tenant is
// configured; Services keeps ownership.
Application::Application(Services& services)
    : services_(services),
      authenticator_(*services.db, services.jwt_key, services.ended_sessions, services.auth0.get()),
      cors_(services.config.allowed_origins) {
    register_all_routes(router_, services_);
    // Without a ui_dir, static_files_ stays null and handle_inline answers interface paths with
    // 404.
    if (services_.config.ui_dir) {
        static_files_ = std::make_unique<http::StaticFiles>(*services_.config.ui_dir);
    }
}

bool Application::handle_inline(Request& req, Response& res) const {
    // Preflights are taken before the path checks, so one for an /api/ route is answered here too
    // and does not reach the router.
    if (http::CorsPolicy::is_preflight(req)) {
        req.route_pattern = "(preflight)";
        res = cors_.preflight(req);
        return true;
    }
    // Matches /api itself and whatever lies under /api/, but not a mere shared prefix: /api/health
    // is left to handle, while /apiary is looked up as an interface file.
    if (req.path == "/api" || req.path.rfind("/api/", 0) == 0) return false;
    if (req.path == agents::kGatewayPath) return false;  // before the interface's files
    req.route_pattern = "(static)";
    if (req.method != http::Method::Get && req.method != http::Method::Head) {
        res = http::error_response(405, "Method not allowed.");
        res.set_header("Allow", "GET, HEAD");
    } else if (!static_files_) {
        res = http::error_response(404, "Not found.");
    } else {
        res = static_files_->serve(req);
    }
    // The 404 and 405 answers pass through the CORS policy as well, not just served files.
    cors_.decorate(req, res);
    return true;
}

Response Application::handle(Request& req) const {
    // handle_gateway gets the request without the router or authenticator_, so a rule added to
    // either does not cover the gateway path.
    Response res = req.path == agents::kGatewayPath
                       ? agents::handle_gateway(services_, req)
                       : router_.dispatch(req, authenticator_, req.route_pattern);
    cors_.decorate(req, res);
    return res;
}

// Besides logging, this wakes the job workers, so it must run once the final status is known: a
// POST answered 201 rings them, one answered 404 does not. wake_workers may be empty, hence the
// test before the call.
void Application::log(const Request& req, const Response& res, double millis) const {
    // A write that succeeded may have queued work (processing, an export, a refresh).
    if (req.method != http::Method::Get && res.status >= 200 && res.status < 300 &&
        services_.wake_workers) {
        services_.wake_workers();
    }
    spdlog::info("{} {} {} {:.1f}ms user={}", http::method_name(req.method), req.route_pattern,
                 res.status, millis,
                 req.principal ? std::to_string(req.principal->user_id) : std::string("-"));
}

}  // namespace merid::server::app
