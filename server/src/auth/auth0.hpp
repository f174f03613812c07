#pragma once
// Access tokens of the Auth0 tenant, accepted besides the service's own. Only RS256 with an RSA
// key of 2048 bits or more, verified against the tenant's published key set; the token must
// name the tenant as issuer and the API as audience and be within its validity.
//
// The key set is cached for the max-age the tenant sends (kept within fixed bounds). One fetch
// runs at a time; callers who need it meanwhile wait for that fetch. A token naming a key the
// cache does not hold triggers a fetch at most once per 30 seconds, so a flood of made-up key
// ids cannot make the service hammer the tenant, and a failed fetch keeps the keys already
// known (an outage of the tenant does not stop tokens signed with them).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace merid::server::auth {

struct Auth0Settings {
    std::string issuer;      // "https://<domain>/"
    std::string audience;    // the API identifier
    std::string tenant_url;  // where the key set and the profile are fetched, no trailing slash
};

// A fetched document: its body and the max-age its cache headers gave (none when absent).
struct Fetched {
    std::string body;
    std::optional<std::int64_t> max_age;
};

// The verified claims a caller is mapped from.
struct Auth0Identity {
    std::string subject;
    std::optional<std::string> email;  // from the token, when it carries one
    bool email_verified = false;
    std::int64_t expires_at = 0;
};

// The profile the tenant returns for a token.
struct Auth0Profile {
    std::string subject;
    std::optional<std::string> email;
    bool email_verified = false;
};

struct RsaKey;  // an OpenSSL public key

class Auth0Verifier {
public:
    using Clock = std::function<std::int64_t()>;  // seconds
    // Fetches a URL with optional bearer; throws on failure (status or transport).
    using Fetcher = std::function<Fetched(const std::string& url, const std::string& bearer)>;

    static constexpr std::int64_t kMinCacheSeconds = 5 * 60;
    static constexpr std::int64_t kMaxCacheSeconds = 24 * 3600;
    static constexpr std::int64_t kDefaultCacheSeconds = 10 * 60;
    static constexpr std::int64_t kRefetchSeconds = 30;
    static constexpr std::int64_t kLeewaySeconds = 30;
    static constexpr std::size_t kVerifiedTokens = 1024;

    explicit Auth0Verifier(Auth0Settings settings, Fetcher fetch = {}, Clock clock = {});
    ~Auth0Verifier();

    // The identity of a valid token, else nothing.
    std::optional<Auth0Identity> verify(std::string_view token);

    // The tenant's profile for a valid token (for the e-mail address), else nothing.
    std::optional<Auth0Profile> profile(const std::string& token) const;

    // Key-set fetches attempted so far.
    std::int64_t fetch_count() const;

private:
    std::shared_ptr<const RsaKey> key_for(const std::string& kid);
    void refresh_locked(std::unique_lock<std::mutex>& lock);

    Auth0Settings settings_;
    Fetcher fetch_;
    Clock clock_;
    mutable std::mutex mutex_;
    std::condition_variable fetched_;
    std::map<std::string, std::shared_ptr<const RsaKey>> keys_;
    // Tokens already verified against the current key set, until they expire: a caller sends the
    // same token with every request, so its signature is checked once. Bounded; emptied when
    // full and whenever a new key set arrives.
    std::unordered_map<std::string, Auth0Identity> verified_;
    std::int64_t expires_at_ = 0;     // when the cached set is due for a refresh
    std::int64_t last_attempt_ = -1;  // when a fetch last started (-1: never)
    bool in_flight_ = false;
    std::int64_t fetches_ = 0;
};

// The default fetcher: HTTPS through net/outbound (plain HTTP to loopback only), a bounded body.
Fetched fetch_over_network(const std::string& url, const std::string& bearer);

// The parsed max-age of a Cache-Control value, when it has one.
std::optional<std::int64_t> parse_max_age(std::string_view cache_control);

// True when the compact token's header names the algorithm RS256.
bool names_rs256(std::string_view token);

// The `exp` claim of a compact token without verifying it (for a token already verified).
std::optional<std::int64_t> unverified_expiry(std::string_view token);

}  // namespace merid::server::auth
