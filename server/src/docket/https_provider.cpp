/*
 * Turns docket operations into authenticated requests against a configured base address and hands
 * the JSON answers to the wire readers. call() sends the GET and POST requests of the JSON
 * operations, while download() builds its own because its bytes go to a file. Both pass the
 * response through check(), which turns a status outside 2xx into a ProviderError whose kind names
 * the sort of failure. make_provider() picks between this client and the local feed from the
 * settings.
 */
#include "docket/https_provider.hpp"

#include <charconv>

#include "app/config.hpp"
#include "docket/local_feed.hpp"
#include "docket/wire.hpp"
#include "net/outbound.hpp"

namespace merid::server::docket {

namespace {

constexpr int kDefaultWaitSeconds = 30;
// Caps what the header may ask for: a wait of 86400 seconds is held to 3600.
constexpr int kLongestWaitSeconds = 3600;

// Retry-After in seconds (an HTTP date counts as the default wait).
int wait_of(const std::string& header) {
    int seconds = 0;
    const auto* end = header.data() + header.size();
    // The whole header has to parse. "120" gives 120, but "12s" or a date stops from_chars before
    // the end and falls back to 30, as does a negative number. An explicit 0 stays 0.
    if (header.empty() || std::from_chars(header.data(), end, seconds).ptr != end || seconds < 0)
        return kDefaultWaitSeconds;
    return std::min(seconds, kLongestWaitSeconds);
}

// Turns a refusal of the provider into the failure the workflows tell apart.
void check(const net::OutboundResponse& r) {
    if (r.status >= 200 && r.status < 300) return;
    using K = ProviderError::Kind;
    if (r.status == 401 || r.status == 403) throw ProviderError(K::Refused, kRefusedKey);
    if (r.status == 402) {
        throw ProviderError(K::Quota, "The court docket provider's purchase quota is used up.");
    }
    // The one branch that carries a wait; the other kinds thrown here leave retry_after_seconds at
    // 0.
    if (r.status == 429 || r.status == 503) {
        throw ProviderError(K::Busy, "The court docket provider asked us to wait.",
                            wait_of(r.retry_after));
    }
    if (r.status == 404) {
        throw ProviderError(K::NotFound, "The court docket provider no longer holds this record.");
    }
    throw ProviderError(K::Unavailable, "The court docket provider answered with an error (" +
                                            std::to_string(r.status) + ").");
}

}  // namespace

// Paths are appended to base_ as they come, so a base ending in "/v1//" is cut back to "/v1"
// first. The empty() test keeps back() off an empty string.
HttpsProvider::HttpsProvider(std::string base_url, std::string name, std::string key)
    : base_(std::move(base_url)), name_(std::move(name)), key_(std::move(key)) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

// Returns the body of a 2xx answer; for other statuses check() throws and the body is dropped.
std::string HttpsProvider::call(const std::string& method, const std::string& path) {
    net::OutboundRequest req;
    req.method = method;
    req.url = base_ + path;
    req.headers = {{"Authorization", "Bearer " + key_}, {"Accept", "application/json"}};
    // The path alone names what is ordered, so a POST carries just an empty JSON object.
    if (method == "POST") {
        req.headers.emplace_back("Content-Type", "application/json");
        req.body = "{}";
    }
    std::string body;
    check(net::send(req, body));
    return body;
}

std::vector<ProviderCase> HttpsProvider::find_cases(const std::string& index_number,
                                                    const std::optional<std::string>& court) {
    try {
        return wire::read_cases(call("GET", wire::cases_path(index_number, court)));
    } catch (const ProviderError& e) {
        // An unknown index number is an empty result for this method, whereas list_entries() lets
        // the same 404 through as NotFound.
        if (e.kind == ProviderError::Kind::NotFound) return {};
        throw;
    }
}

EntryPage HttpsProvider::list_entries(const std::string& provider_case_id,
                                      const std::optional<std::string>& page) {
    return wire::read_entries(call("GET", wire::entries_path(provider_case_id, page)));
}

void HttpsProvider::download(const std::string& provider_document_id,
                             const std::filesystem::path& to) {
    net::OutboundRequest req;
    req.method = "GET";
    req.url = base_ + wire::download_path(provider_document_id);
    req.headers = {{"Authorization", "Bearer " + key_}, {"Accept", "application/pdf"}};
    net::OutboundResponse r;
    try {
        // A transfer that breaks off yields no status for check() to judge, so it is mapped to
        // Unavailable by hand.
        r = net::download_to_file(req, to);
    } catch (const net::OutboundError&) {
        throw ProviderError(ProviderError::Kind::Unavailable,
                            "The download from the court docket provider was cut short.");
    }
    check(r);
}

std::string HttpsProvider::order_document(const std::string& provider_document_id) {
    return wire::read_order_id(call("POST", wire::order_path(provider_document_id)));
}

OrderState HttpsProvider::order_status(const std::string& order_id) {
    auto s = wire::read_order_state(call("GET", wire::order_status_path(order_id)));
    // Without a wait the caller could ask again at once, so a pending order that names none gets
    // ten seconds; a wait the provider does give is kept.
    if (s.stage == OrderState::Stage::Pending && s.retry_after_seconds == 0)
        s.retry_after_seconds = 10;
    return s;
}

std::unique_ptr<DocketProvider> make_provider(const app::Config& config) {
    if (config.docket_provider_url.empty()) {
        return std::make_unique<LocalFeed>(config.data_dir / "docket-feed");
    }
    // Comes after the local feed branch because the feed needs no key. A missing key has the same
    // kind as a 401, but is raised before a request is made.
    if (!config.docket_api_key) {
        throw ProviderError(ProviderError::Kind::Refused,
                            "No key is configured for the court docket provider "
                            "(MERID_DOCKET_API_KEY).");
    }
    return std::make_unique<HttpsProvider>(config.docket_provider_url, config.docket_provider_name,
                                           *config.docket_api_key);
}

}  // namespace merid::server::docket
