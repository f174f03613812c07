// merid-server: the backend service of Merid Intelligence.

#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/application.hpp"
#include "app/config.hpp"
#include "app/services.hpp"
#include "demo/seed.hpp"
#include "docket/jobs.hpp"
#include "http/listener.hpp"
#include "net/outbound.hpp"
#include "pipeline/extract/ocr.hpp"
#include "pipeline/jobs.hpp"
#include "pipeline/recovery_jobs.hpp"
#include "submissions/housekeeping.hpp"
#include "util/crypto.hpp"

using namespace merid::server;

namespace {

// Builds one JSON object per registered route and writes the whole table to standard output as a
// single line.
void print_routes(const http::Router& router) {
    boost::json::array routes;
    for (const auto& r : router.routes()) {
        boost::json::object o;
        o["method"] = http::method_name(r.method);
        o["path"] = r.pattern;
        o["public"] = !r.access.needs_user;
        o["scope"] = http::scope_name(r.access.scope);
        boost::json::array roles;
        for (auto role :
             {http::Role::Admin, http::Role::Attorney, http::Role::Cfo, http::Role::Viewer}) {
            // The route's roles are a bit mask tested against each role's value. A public route
            // lists no roles, whatever its mask holds, because needs_user is checked first.
            if (r.access.needs_user && (r.access.roles & static_cast<unsigned>(role))) {
                roles.emplace_back(http::role_name(role));
            }
        }
        o["roles"] = std::move(roles);
        // The key appears only for routes with a positive limit, so a reader of the table must
        // treat its absence as "no streamed body".
        if (r.streamed_body_limit > 0) o["streamed_body_limit"] = r.streamed_body_limit;
        routes.emplace_back(std::move(o));
    }
    std::cout << boost::json::serialize(routes) << "\n";
}

// The path is ignored: each request body gets the same limit of 1 MiB (1,048,576 bytes). Routes
// that take larger bodies go through the listener's streamed_body_for hook instead, which asks the
// router.
std::uint64_t body_limit_for(std::string_view) {
    return 1024 * 1024;
}

}  // namespace

namespace {

// provider=value pairs onto the provider table; server default keys come from the environment.
void configure_providers(app::Config& config, const std::vector<std::string>& urls,
                         const std::vector<std::string>& models) {
    auto apply = [&](const std::vector<std::string>& pairs, const char* flag, auto set) {
        for (const auto& pair : pairs) {
            const auto eq = pair.find('=');
            const auto name = pair.substr(0, eq);
            auto it = config.providers.find(name);
            if (eq == std::string::npos || eq + 1 >= pair.size() || it == config.providers.end()) {
                throw std::invalid_argument(std::string(flag) +
                                            " needs provider=value with a provider of "
                                            "anthropic, openai, gemini, xai; got '" +
                                            pair + "'");
            }
            set(it->second, pair.substr(eq + 1));
        }
    };
    // refuse_url gives a reason when it rejects an address and nothing when it accepts one.
    // Throwing here happens before base_url changes, and main turns the exception into a logged
    // message and exit code 1.
    apply(urls, "--provider-base-url", [](app::ProviderSetting& p, std::string v) {
        if (auto refused = net::refuse_url(v)) {
            throw std::invalid_argument("--provider-base-url " + v + ": " + *refused);
        }
        p.base_url = std::move(v);
    });
    apply(models, "--provider-model",
          [](app::ProviderSetting& p, std::string v) { p.model = std::move(v); });
    // The variable name is built from the table key, so "openai" reads MERID_OPENAI_API_KEY. An
    // unset or empty variable leaves env_key as it was. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (auto& [name, p] : config.providers) {
        std::string var = "MERID_" + name + "_API_KEY";
        for (auto& ch : var) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (const char* key = std::getenv(var.c_str()); key && *key) p.env_key = key;
    }
}

}  // namespace

// Parses the options, completes and checks the configuration, then either prints the routes or
// starts the service. Starting follows a fixed order: open the services, reclaim jobs, bind, queue
// start-up work, start the workers, write the port file, and then block in the listener until it
// stops. Returns 0 after a normal stop or a route listing and 1 when an exception ends the start
// or the run.
int main(int argc, char** argv) {
    app::Config config;
    std::string data_dir = app::default_data_dir();
    std::string listen = "127.0.0.1:8787";
    std::string ui_dir, seed, log_level = "info", public_url, sendmail, port_file;
    std::vector<std::string> origins;
    unsigned threads = 0;
    int seed_cases = 60;
    int job_workers = 1;
    int job_lease_seconds = 120;
    int drain_seconds = 10;
    bool routes_only = false;

    CLI::App cli{"Merid Intelligence service"};
    // For this and the options below, a value on the command line wins; the environment variable
    // is read only when the option is absent, and the initial value stays when neither is given.
    cli.add_option("--data-dir", data_dir, "Data directory (store, documents, keys)")
        ->envname("MERID_DATA_DIR");
    cli.add_option("--listen", listen, "Address to listen on, host:port")->envname("MERID_LISTEN");
    cli.add_option("--ui-dir", ui_dir, "Built interface to serve (dist/)")->envname("MERID_UI_DIR");
    cli.add_option("--seed", seed, "Seed an empty store: demo")
        ->envname("MERID_SEED")
        ->check(CLI::IsMember({"", "demo"}));
    cli.add_option("--allowed-origin", origins, "Origin allowed cross-origin (repeatable)")
        ->envname("MERID_ALLOWED_ORIGINS")
        ->delimiter(',');
    cli.add_option("--log-level", log_level, "trace, debug, info, warn, error")
        ->envname("MERID_LOG_LEVEL");
    cli.add_option("--public-url", public_url,
                   "Address people open the interface at (for e-mailed links)")
        ->envname("MERID_PUBLIC_URL");
    cli.add_option("--threads", threads, "Network threads (0: one per core)")
        ->envname("MERID_THREADS");
    cli.add_option("--sendmail", sendmail,
                   "sendmail-compatible program for outgoing mail (default: outbox folder)")
        ->envname("MERID_SENDMAIL");
    cli.add_option("--port-file", port_file, "Write the bound port to this file")
        ->envname("MERID_PORT_FILE");
    cli.add_option("--seed-cases", seed_cases, "How many cases the demo seed creates")
        ->envname("MERID_SEED_CASES")
        ->check(CLI::Range(1, 500));
    cli.add_option("--job-workers", job_workers,
                   "Background workers for document processing (0: none)")
        ->envname("MERID_JOB_WORKERS")
        ->check(CLI::Range(0, 16));
    cli.add_option("--job-lease-seconds", job_lease_seconds,
                   "How long a worker holds a job before another may take it over")
        ->envname("MERID_JOB_LEASE_SECONDS")
        ->check(CLI::Range(1, 3600));
    // Options bound straight to config members take their defaults from app::Config. The ones
    // bound to local variables have no effect until they are copied or passed on after parsing.
    cli.add_option("--stream-pace-ms", config.stream_pace_ms,
                   "Pause between the pieces of a locally written answer, so it reads as it "
                   "arrives (0: none)")
        ->envname("MERID_STREAM_PACE_MS")
        ->check(CLI::Range(0, 1000));
    cli.add_option("--signin-limit-per-address", config.signin_limit_per_address,
                   "Failed sign-ins from one client address within 15 minutes before sign-in "
                   "from it waits (raise it for offices behind one address)")
        ->envname("MERID_SIGNIN_LIMIT_PER_ADDRESS")
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--drain-seconds", drain_seconds,
                   "On SIGTERM, how long requests and answer streams in flight may take to "
                   "finish before the service stops")
        ->envname("MERID_DRAIN_SECONDS")
        ->check(CLI::Range(1, 600));
    cli.add_option("--docket-provider-url", config.docket_provider_url,
                   "The court docket provider's API address (unset: the local feed in "
                   "DATA_DIR/docket-feed)")
        ->envname("MERID_DOCKET_PROVIDER_URL");
    cli.add_option("--docket-provider-name", config.docket_provider_name,
                   "The name shown as the source of a docket synced from the provider")
        ->envname("MERID_DOCKET_PROVIDER_NAME");
    cli.add_option("--docket-monthly-limit", config.docket_monthly_limit,
                   "Docket document purchases allowed per calendar month (0: no limit)")
        ->envname("MERID_DOCKET_MONTHLY_LIMIT")
        ->check(CLI::Range(0, 1000000));
    cli.add_option("--docket-refresh-hour", config.docket_refresh_hour,
                   "Hour (UTC) of the daily sync of every case's docket (-1: none)")
        ->envname("MERID_DOCKET_REFRESH_HOUR")
        ->check(CLI::Range(-1, 23));
    std::vector<std::string> provider_urls, provider_models;
    cli.add_option("--provider-base-url", provider_urls,
                   "A chat-model provider's chat-completions address, provider=url (repeatable)")
        ->envname("MERID_PROVIDER_BASE_URLS")
        ->delimiter(',');
    cli.add_option("--provider-model", provider_models,
                   "The model a provider answers with, provider=model (repeatable)")
        ->envname("MERID_PROVIDER_MODELS")
        ->delimiter(',');
    std::string intake_root, drive_key, drive_oauth;
    cli.add_option("--intake-root", intake_root,
                   "Folder whose subfolders intake runs may read (default: <data-dir>/intake)")
        ->envname("MERID_INTAKE_ROOT");
    cli.add_option("--drive-api-base", config.intake.drive.api_base, "Google Drive API address")
        ->envname("MERID_DRIVE_API_BASE");
    cli.add_option("--drive-token-url", config.intake.drive.token_url, "Google OAuth token address")
        ->envname("MERID_DRIVE_TOKEN_URL");
    cli.add_option("--drive-service-account-key", drive_key,
                   "Google service-account JSON key file for Drive intake")
        ->envname("MERID_DRIVE_SERVICE_ACCOUNT_KEY");
    cli.add_option("--drive-oauth-client", drive_oauth,
                   "JSON file with client_id, client_secret and refresh_token for Drive intake")
        ->envname("MERID_DRIVE_OAUTH_CLIENT");
    cli.add_option("--ocr-page-rate-usd", config.ocr_page_rate_usd,
                   "What one OCR page costs, for the processing estimate of a case submission")
        ->envname("MERID_OCR_PAGE_RATE_USD")
        ->check(CLI::Range(0.0, 100.0));
    cli.add_option("--auth0-domain", config.auth0_domain,
                   "Auth0 tenant domain whose access tokens are accepted (with --auth0-audience)")
        ->envname("MERID_AUTH0_DOMAIN");
    cli.add_option("--auth0-audience", config.auth0_audience,
                   "The API audience an Auth0 access token must name")
        ->envname("MERID_AUTH0_AUDIENCE");
    cli.add_option("--auth0-tenant-url", config.auth0_tenant_url,
                   "Where the tenant's key set and user profile are fetched (default: "
                   "https://<auth0-domain>)")
        ->envname("MERID_AUTH0_TENANT_URL");
    cli.add_flag("--print-routes", routes_only, "Print the route table as JSON and exit");
    // This macro returns from main on a parse error or on --help, so a value outside its range
    // ends the process before any directory or store is touched.
    CLI11_PARSE(cli, argc, argv);

    spdlog::set_level(spdlog::level::from_str(log_level));
    // The Z in the pattern is a literal character; it is true only because the time type passed
    // alongside is UTC. Change both together.
    spdlog::set_pattern("%Y-%m-%dT%H:%M:%S.%eZ %^%l%$ %v", spdlog::pattern_time_type::utc);

    try {
        app::keep_new_files_private();
        util::crypto_init();
        config.data_dir = data_dir;
        app::parse_listen(listen, config.listen_host, config.listen_port);
        if (!ui_dir.empty()) config.ui_dir = ui_dir;
        config.seed = seed;
        // Origins given by option replace the default list rather than extend it, so a deployment
        // that still needs a default origin has to name it as well.
        config.allowed_origins = origins.empty() ? app::default_allowed_origins() : origins;
        config.log_level = log_level;
        config.threads = threads;
        if (!sendmail.empty()) config.sendmail = sendmail;
        if (!port_file.empty()) config.port_file = port_file;
        // The secret has no command-line option and comes from the environment alone; an empty
        // variable counts as unset and leaves config.jwt_secret unchanged.
        if (const char* secret = std::getenv("MERID_JWT_SECRET"); secret && *secret)
            config.jwt_secret = secret;
        configure_providers(config, provider_urls, provider_models);
        if (!config.docket_provider_url.empty()) {
            if (auto refused = net::refuse_url(config.docket_provider_url)) {
                throw std::invalid_argument("--docket-provider-url: " + *refused);
            }
        }
        if (const char* key = std::getenv("MERID_DOCKET_API_KEY"); key && *key)
            config.docket_api_key = key;
        if (!intake_root.empty()) config.intake.root = intake_root;
        if (!drive_key.empty()) config.intake.drive.service_account_key = drive_key;
        if (!drive_oauth.empty()) config.intake.drive.oauth_client = drive_oauth;
        // Runs after all overrides and covers the built-in addresses as well as replaced ones. It
        // does not depend on Drive credentials being set, so a refused address stops the start
        // even when Drive intake is not used.
        for (const auto* url : {&config.intake.drive.api_base, &config.intake.drive.token_url}) {
            if (auto refused = net::refuse_url(*url)) {
                throw std::invalid_argument("Google Drive address " + *url + ": " + *refused);
            }
        }

        if (config.auth0_configured()) {
            if (config.auth0_tenant_url.empty())
                config.auth0_tenant_url = "https://" + config.auth0_domain;
            if (auto refused = net::refuse_url(config.auth0_tenant_url)) {
                throw std::invalid_argument("Auth0 tenant address: " + *refused);
            }
        }

        // Registers the routes against a Services object that was never opened, so no store is
        // opened and no port is bound. Route registration must therefore not use the store or
        // other opened services. The configuration checks above have already run, so a refused
        // address makes this mode fail too.
        if (routes_only) {
            app::Services none;
            http::Router router;
            app::register_all_routes(router, none);
            print_routes(router);
            return 0;
        }

        // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the
        // thread counts below from becoming zero.
        unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        http::ListenerOptions lo;
        lo.host = config.listen_host;
        lo.port = config.listen_port;
        lo.io_threads = config.threads ? config.threads : cores;
        // Not affected by --threads, which sets the network threads only. One core gives 4 workers
        // through the floor, and eight cores give 16.
        lo.worker_threads = std::max(4u, cores * 2);
        lo.body_limit_for = body_limit_for;
        lo.drain_timeout = std::chrono::seconds(drain_seconds);

        pipeline::extract::prepare_ocr_environment();  // before any thread reads the environment
        auto services = app::open_services(config);
        // Must come before the job runner starts: at this point no job can belong to a worker of
        // this process, so none of its own running work is mistaken for interrupted work.
        pipeline::reclaim_interrupted_jobs(*services);
        app::Application application(*services);
        // This hook and the handlers below hold application by reference. It is declared before
        // the listener and so destroyed after it; keep that order.
        lo.streamed_body_for = [&application](http::Method m, std::string_view path) {
            return application.router().streamed_body_limit(m, path);
        };
        http::Listener listener(lo, http::Handlers{
                                        [&](http::Request& q, http::Response& r) {
                                            return application.handle_inline(q, r);
                                        },
                                        [&](http::Request& q) { return application.handle(q); },
                                        [&](const http::Request& q, const http::Response& r,
                                            double ms) { application.log(q, r, ms); },
                                    });
        listener.bind();
        // The port is read back from the bound listener rather than from config, because the
        // public address and the port file need the number really in use.
        const auto port = listener.bound_port();
        if (services->config.public_url.empty()) {
            services->config.public_url =
                public_url.empty() ? "http://" + config.listen_host + ":" + std::to_string(port)
                                   : public_url;
        }
        // Seeding runs before the document audit, so the audit looks at a store that already
        // contains the demo cases. On a store with users the seed reports that it did nothing, and
        // the start goes on.
        if (config.seed == "demo") {
            auto report = demo::seed_demo(*services, seed_cases);
            if (!report.seeded) spdlog::info("the store already holds users; demo seed skipped");
        }
        // The lease is a temporary that ends with the initializer, so the connection is held for
        // the call only and is free again before the next step asks for one.
        if (const auto audited = pipeline::queue_unworked_documents(*services->db->lease());
            audited > 0) {
            spdlog::info("queued processing for {} document(s) left without an outcome", audited);
        }
        submissions::schedule_housekeeping(*services->db->lease());
        // Set before the docket refresh and the runner receive the services, so code reading the
        // count from there sees the chosen number.
        services->config.job_workers = job_workers;
        docket::ensure_daily_refresh(*services);
        pipeline::JobRunner jobs(*services, {job_workers, job_lease_seconds});
        jobs.start();
        // The hook refers to the local runner, so it is installed only once the runner has started
        // and is cleared before the runner is stopped.
        services->wake_workers = [&jobs] { jobs.wake(); };
        // The port file says the service is ready: written once the start-up work (the audit,
        // the scheduled jobs) is queued, so whoever waits for it sees that work in the store.
        if (config.port_file) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the listener begins to run. Only the port number and a line break
            // are written.
            std::ofstream(*config.port_file) << port << "\n";
        }
        spdlog::info("listening on http://{}:{} (data in {})", config.listen_host, port,
                     config.data_dir.string());
        // Blocks for the life of the service. Once it returns, the wake hook goes first so that
        // nothing can reach the runner through it, and then the workers are stopped while the
        // services they use still exist.
        listener.run();
        services->wake_workers = nullptr;
        jobs.stop();
        spdlog::info("stopped");
        return 0;
    } catch (const std::exception& e) {
        // Reports configuration errors thrown above as well as failures while opening, binding or
        // running; the text of the exception is what the operator sees, so messages name the
        // option at fault.
        spdlog::critical("{}", e.what());
        return 1;
    }
}
