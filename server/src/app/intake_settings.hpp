#pragma once
// Settings of intake runs: where the server's intake folders live, how Google Drive is reached
// and with which credentials (files named here; nothing secret is built in), and the rates the
// manifest's estimate is priced at.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace merid::server::app {

struct DriveSettings {
    std::string api_base = "https://www.googleapis.com";
    std::string token_url = "https://oauth2.googleapis.com/token";
    // A service account's JSON key file (client_email, private_key), or an OAuth client file
    // (client_id, client_secret, refresh_token). Drive is offered when one is set.
    std::optional<std::filesystem::path> service_account_key;
    std::optional<std::filesystem::path> oauth_client;
    int max_retries = 3;               // per request, for 429 and 5xx answers
    int max_retry_after_seconds = 30;  // longest Retry-After honoured

    bool configured() const { return service_account_key || oauth_client; }
};

// Price of a chat-model provider's tokens, in US dollars per million.
struct TokenPrice {
    double input_per_million = 0;
    double output_per_million = 0;
};

struct IntakeRates {
    double ocr_usd_per_page = 0.0015;
    std::int64_t bytes_per_text_page = 60'000;   // pages of a PDF or Word file, from its size
    std::int64_t bytes_per_scan_page = 250'000;  // pages of a scan or picture, from its size
    std::int64_t input_tokens_per_page = 700;
    std::int64_t output_tokens_per_document = 400;
    double default_margin_multiplier = 3.0;
    // When nothing has been measured yet: seconds per document read from text, and per page
    // read by OCR.
    double assumed_seconds_per_document = 2.0;
    double assumed_seconds_per_ocr_page = 6.0;
    std::map<std::string, TokenPrice> provider_prices = {
        {"anthropic", {1.0, 5.0}},
        {"openai", {0.4, 1.6}},
        {"gemini", {0.3, 2.5}},
        {"xai", {0.3, 0.5}},
    };
};

struct IntakeSettings {
    std::optional<std::filesystem::path> root;  // default: <data-dir>/intake
    DriveSettings drive;
    IntakeRates rates;
};

}  // namespace merid::server::app
