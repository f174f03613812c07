#pragma once
// The service's settings. Every flag also reads a MERID_* environment variable; secrets are
// read from the environment only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/intake_settings.hpp"

namespace merid::server::app {

// Where a chat-model provider's chat-completions API lives, which model answers, and the server's
// default key for it (MERID_<PROVIDER>_API_KEY; environment only).
struct ProviderSetting {
    std::string base_url;
    std::string model;
    std::optional<std::string> env_key;
};

std::map<std::string, ProviderSetting> default_providers();

struct Config {
    std::filesystem::path data_dir;
    std::string listen_host = "127.0.0.1";
    std::uint16_t listen_port = 8787;
    std::optional<std::filesystem::path> ui_dir;
    std::string seed;  // "" or "demo"
    std::vector<std::string> allowed_origins;
    std::string log_level = "info";
    std::string public_url;  // where people open the interface; set-up links point here
    unsigned threads = 0;    // 0: one per core
    std::optional<std::filesystem::path> sendmail;
    std::optional<std::filesystem::path> port_file;  // receives the bound port (for --listen :0)
    std::optional<std::string> jwt_secret;           // MERID_JWT_SECRET
    int stream_pace_ms = 12;            // pause between streamed answer pieces of the local writer
    int signin_limit_per_address = 20;  // failed sign-ins from one address within the window
    int job_workers = 1;                // background job workers of this instance (0: none)
    // The court docket provider's API address (empty: the local feed in the data directory), the
    // name shown as its source, and its key (MERID_DOCKET_API_KEY; environment only).
    std::string docket_provider_url;
    std::string docket_provider_name = "UniCourt";
    std::optional<std::string> docket_api_key;
    int docket_monthly_limit = 0;      // document purchases per calendar month (0: no limit)
    int docket_refresh_hour = -1;      // hour (UTC) of the daily sync of every docket (-1: none)
    double ocr_page_rate_usd = 0.015;  // what one OCR page costs, for processing estimates
    // Chat-model providers by identifier (anthropic, openai, gemini, xai).
    std::map<std::string, ProviderSetting> providers = default_providers();
    IntakeSettings intake;
    // The Auth0 tenant whose access tokens are accepted besides the service's own (domain and
    // API audience; either empty: none), and where its key set and user profile are fetched
    // (empty: https://<domain>).
    std::string auth0_domain;
    std::string auth0_audience;
    std::string auth0_tenant_url;

    bool auth0_configured() const { return !auth0_domain.empty() && !auth0_audience.empty(); }
};

std::vector<std::string> default_allowed_origins();

// "host:port" → host and port; throws std::invalid_argument with a readable message.
void parse_listen(const std::string& text, std::string& host, std::uint16_t& port);

std::string default_data_dir();

}  // namespace merid::server::app
