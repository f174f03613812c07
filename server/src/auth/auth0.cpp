/*
 * Checks RS256 access tokens of an Auth0 tenant against the tenant's published key set. verify
 * tests form and claims first, asks key_for for the signing key, and only then checks the
 * signature; key_for fetches the set through refresh_locked when a key is missing or the set is
 * stale. The keys, their expiry, the fetch state and the remembered tokens share one mutex, which
 * is released during network calls. Failures give an empty result, and a failed fetch leaves the
 * cached keys in use.
 */
#include "auth/auth0.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cctype>
#include <stdexcept>

#include "auth/jwt.hpp"
#include "net/outbound.hpp"
#include "util/crypto.hpp"

namespace merid::server::auth {

namespace json = boost::json;

// Kept outside the unnamed namespace because key_for, a member of Auth0Verifier, names it in its
// return type. It owns the OpenSSL key, and callers hold it by shared_ptr, so a key in use
// survives a replacement of the set.
struct RsaKey {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey{nullptr, &EVP_PKEY_free};
};

namespace {

constexpr int kMinRsaBits = 2048;
// fetch_over_network passes this limit for every body, so it bounds the user profile as well as
// the key set.
constexpr std::size_t kMaxKeySetBytes = 256 * 1024;
constexpr std::size_t kMaxTokenBytes = 16 * 1024;

const json::string* string_member(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? &v->as_string() : nullptr;
}

std::optional<std::int64_t> int_member(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    // An unsigned value above the int64 maximum fails this test and ends as no value, rather than
    // wrapping to a negative time.
    if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v->as_uint64());
    if (v->is_double()) return static_cast<std::int64_t>(v->as_double());
    return std::nullopt;
}

// Bad base64url, bad JSON and JSON that is not an object all come back as nothing, so callers have
// one failure to handle.
std::optional<json::object> decode_object(std::string_view part) {
    std::string raw;
    if (!util::base64url_decode(part, raw)) return std::nullopt;
    boost::system::error_code ec;
    auto v = json::parse(raw, ec);
    if (ec || !v.is_object()) return std::nullopt;
    return std::move(v.as_object());
}

// An RSA public key from a JWK's modulus and exponent; nothing for anything else or a key under
// 2048 bits.
std::shared_ptr<const RsaKey> rsa_from_jwk(const json::object& jwk) {
    const auto* kty = string_member(jwk, "kty");
    const auto* n = string_member(jwk, "n");
    const auto* e = string_member(jwk, "e");
    if (!kty || *kty != "RSA" || !n || !e) return nullptr;
    // use and alg are optional in a JWK: a key without them is accepted, one that names another
    // purpose or algorithm is not.
    if (const auto* use = string_member(jwk, "use"); use && *use != "sig") return nullptr;
    if (const auto* alg = string_member(jwk, "alg"); alg && *alg != "RS256") return nullptr;
    std::string n_raw, e_raw;
    if (!util::base64url_decode(*n, n_raw) || !util::base64url_decode(*e, e_raw)) return nullptr;
    // The common exponent 65537 takes 3 bytes, well within the 8 allowed.
    if (n_raw.empty() || e_raw.empty() || e_raw.size() > 8) return nullptr;

    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn_n(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(n_raw.data()),
                  static_cast<int>(n_raw.size()), nullptr),
        &BN_free);
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn_e(
        BN_bin2bn(reinterpret_cast<const unsigned char*>(e_raw.data()),
                  static_cast<int>(e_raw.size()), nullptr),
        &BN_free);
    // Bits are counted from the highest one set, so leading zero bytes add nothing: a 256-byte
    // modulus reaches 2048 only if its top bit is 1.
    if (!bn_n || !bn_e || BN_num_bits(bn_n.get()) < kMinRsaBits) return nullptr;
    // The builder refers to the two numbers until OSSL_PARAM_BLD_to_param copies them out, so bn_n
    // and bn_e must stay alive until then.
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(),
                                                                        &OSSL_PARAM_BLD_free);
    if (!bld || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, bn_n.get()) ||
        !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, bn_e.get()))
        return nullptr;
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(
        OSSL_PARAM_BLD_to_param(bld.get()), &OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0) return nullptr;
    EVP_PKEY* raw = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) return nullptr;
    auto key = std::make_shared<RsaKey>();
    // Takes ownership at once, so the size check below can return early without leaking the key.
    key->pkey.reset(raw);
    if (EVP_PKEY_get_bits(key->pkey.get()) < kMinRsaBits) return nullptr;
    return key;
}

// No padding is set, so OpenSSL's default for RSA keys applies, PKCS #1 v1.5, which is what RS256
// calls for.
bool rs256_valid(const RsaKey& key, std::string_view signing_input, std::string_view signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!md ||
        EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key.pkey.get()) <= 0) {
        return false;
    }
    // The result is 1 for a match, 0 for a mismatch and may be negative on an error, so it is
    // compared with 1 instead of being tested for non-zero.
    return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(),
                            reinterpret_cast<const unsigned char*>(signing_input.data()),
                            signing_input.size()) == 1;
}

// The aud claim may be one string or an array; in an array one exact match is enough, and entries
// that are not strings are passed over.
bool audience_matches(const json::object& claims, const std::string& audience) {
    const auto* aud = claims.if_contains("aud");
    if (!aud) return false;
    if (aud->is_string()) return aud->as_string() == audience;
    if (aud->is_array()) {
        for (const auto& a : aud->as_array()) {
            if (a.is_string() && a.as_string() == audience) return true;
        }
    }
    return false;
}

// Only the JSON value true counts: a missing member, the string "true" or the number 1 gives
// false.
bool flag_member(const json::object& o, std::string_view key) {
    const auto* v = o.if_contains(key);
    return v && v->is_bool() && v->as_bool();
}

struct Parts {
    std::string_view header, payload, signature;
};

// Cuts a token at its two dots and refuses fewer or more. The parts are views into the caller's
// text, which must outlive them, and they may be empty.
std::optional<Parts> split(std::string_view token) {
    if (token.size() > kMaxTokenBytes) return std::nullopt;
    const auto a = token.find('.');
    if (a == std::string_view::npos) return std::nullopt;
    const auto b = token.find('.', a + 1);
    if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos)
        return std::nullopt;
    // For "aa.bb.cc" a is 2 and b is 5, so the payload starts at 3 and is 5 - 2 - 1 = 2 characters
    // long.
    return Parts{token.substr(0, a), token.substr(a + 1, b - a - 1), token.substr(b + 1)};
}

}  // namespace

// Finds the number after max-age= in a Cache-Control value, whatever its case: "public,
// Max-Age=600" gives 600, and "max-age=" without digits gives nothing.
std::optional<std::int64_t> parse_max_age(std::string_view cc) {
    std::string lower(cc);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    const auto at = lower.find("max-age=");
    if (at == std::string::npos) return std::nullopt;
    std::int64_t v = 0;
    std::size_t i = at + 8, digits = 0;
    // Stopping after 12 digits keeps v below 10^12, far from overflowing; a longer number is cut
    // to its first 12 digits.
    while (i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])) && digits < 12) {
        v = v * 10 + (lower[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return v;
}

// Reads the header alone and checks no signature, so true says what the token claims to be, not
// that it is valid.
bool names_rs256(std::string_view token) {
    const auto parts = split(token);
    if (!parts) return false;
    const auto header = decode_object(parts->header);
    if (!header) return false;
    const auto* alg = string_member(*header, "alg");
    return alg && *alg == "RS256";
}

// The payload is read without checking the signature, so the time is only the token's own claim
// and must not be used to grant anything.
std::optional<std::int64_t> unverified_expiry(std::string_view token) {
    const auto parts = split(token);
    if (!parts) return std::nullopt;
    const auto payload = decode_object(parts->payload);
    if (!payload) return std::nullopt;
    return int_member(*payload, "exp");
}

// One GET for both uses: the key set is asked for with an empty bearer and gets no Authorization
// header, the profile with the user's token. An answer outside 200 to 299 throws, so a returned
// Fetched holds a successful body.
Fetched fetch_over_network(const std::string& url, const std::string& bearer) {
    net::OutboundRequest req;
    req.method = "GET";
    req.url = url;
    req.headers.emplace_back("Accept", "application/json");
    if (!bearer.empty()) req.headers.emplace_back("Authorization", "Bearer " + bearer);
    req.connect_timeout = std::chrono::milliseconds(5'000);
    req.idle_timeout = std::chrono::milliseconds(10'000);
    Fetched out;
    const auto res = net::send(req, out.body, kMaxKeySetBytes);
    if (res.status < 200 || res.status >= 300)
        throw net::OutboundError("the tenant answered " + std::to_string(res.status));
    out.max_age = parse_max_age(res.cache_control);
    return out;
}

// An empty fetch or clock falls back to the network and the system time; passing others lets the
// verifier run without either.
Auth0Verifier::Auth0Verifier(Auth0Settings settings, Fetcher fetch, Clock clock)
    : settings_(std::move(settings)),
      fetch_(fetch ? std::move(fetch) : Fetcher(fetch_over_network)),
      clock_(clock ? std::move(clock) : Clock(unix_now)) {
    // The paths appended later start with a slash, so trailing ones are dropped here.
    while (!settings_.tenant_url.empty() && settings_.tenant_url.back() == '/')
        settings_.tenant_url.pop_back();
}

Auth0Verifier::~Auth0Verifier() = default;

std::int64_t Auth0Verifier::fetch_count() const {
    std::lock_guard lock(mutex_);
    return fetches_;
}

// Called with the lock held and returns with it held, but lets go of it during the fetch.
// Iterators and values read from the shared state before the call are out of date afterwards.
// in_flight_ keeps a second fetch from starting in the meantime.
void Auth0Verifier::refresh_locked(std::unique_lock<std::mutex>& lock) {
    in_flight_ = true;
    // Noted before the outcome is known, so a failed fetch also delays the next one by
    // kRefetchSeconds.
    last_attempt_ = clock_();
    ++fetches_;
    // Other threads can still use remembered tokens while the network is slow.
    lock.unlock();
    // The new set is built aside and moved in only on success, so a failed or malformed answer
    // cannot damage the cached one.
    std::map<std::string, std::shared_ptr<const RsaKey>> fresh;
    std::optional<std::int64_t> max_age;
    bool ok = false;
    try {
        auto doc = fetch_(settings_.tenant_url + "/.well-known/jwks.json", "");
        max_age = doc.max_age;
        boost::system::error_code ec;
        auto v = json::parse(doc.body, ec);
        if (!ec && v.is_object()) {
            if (const auto* keys = v.as_object().if_contains("keys"); keys && keys->is_array()) {
                for (const auto& k : keys->as_array()) {
                    // An unusable entry is skipped without spoiling the rest. If two usable
                    // entries share a kid, the later one wins.
                    if (!k.is_object()) continue;
                    const auto* kid = string_member(k.as_object(), "kid");
                    if (!kid) continue;
                    if (auto key = rsa_from_jwk(k.as_object())) fresh[std::string(*kid)] = key;
                }
                // Any keys array counts as an answer, even one without a usable key; the cached
                // keys are then replaced by an empty set.
                ok = true;
            }
        }
        if (!ok) spdlog::warn("the Auth0 key set is not a JWKS document; keeping the cached keys");
    } catch (const std::exception& e) {
        spdlog::warn("the Auth0 key set could not be fetched ({}); keeping the cached keys",
                     e.what());
    }
    lock.lock();
    in_flight_ = false;
    if (ok) {
        keys_ = std::move(fresh);
        // Remembered tokens may have been signed by a key the new set no longer holds, so they
        // have to be verified again.
        verified_.clear();
        // The server's max-age is held between the two limits: 0 becomes kMinCacheSeconds, a huge
        // value kMaxCacheSeconds, and a missing one starts from the default.
        const auto ttl =
            std::clamp(max_age.value_or(kDefaultCacheSeconds), kMinCacheSeconds, kMaxCacheSeconds);
        expires_at_ = clock_() + ttl;
    }
    // Reached after a failure too; without it, threads waiting in key_for would not be woken.
    fetched_.notify_all();
}

// Returns the key for a kid, or null when the set lacks it even after any fetch that was allowed.
// Must be called without mutex_ held, because it locks it itself.
std::shared_ptr<const RsaKey> Auth0Verifier::key_for(const std::string& kid) {
    std::unique_lock lock(mutex_);
    // One fetch at a time: whoever finds one running waits for it and uses its result.
    if (in_flight_) {
        fetched_.wait(lock, [this] { return !in_flight_; });
        const auto it = keys_.find(kid);
        return it == keys_.end() ? nullptr : it->second;
    }
    const auto now = clock_();
    const auto it = keys_.find(kid);
    const bool stale = now >= expires_at_;
    // Tokens with made-up key ids cannot cause a fetch each: after an attempt, the next must wait
    // kRefetchSeconds. Until then a stale key is still returned and a missing one gives null. A
    // negative last_attempt_ lets the fetch go ahead at once.
    const bool may_fetch = last_attempt_ < 0 || now - last_attempt_ >= kRefetchSeconds;
    if ((it == keys_.end() || stale) && may_fetch) {
        refresh_locked(lock);
        // Looked up afresh, because the refresh may have replaced the map that the earlier
        // iterator points into.
        const auto again = keys_.find(kid);
        return again == keys_.end() ? nullptr : again->second;
    }
    return it == keys_.end() ? nullptr : it->second;
}

std::optional<Auth0Identity> Auth0Verifier::verify(std::string_view token) {
    const auto parts = split(token);
    if (!parts) return std::nullopt;
    {
        // A token verified before skips the signature check but not the time checks. Once the key
        // set has expired the entry is dropped, so the token takes the full path below and key_for
        // gets its chance to refresh.
        std::lock_guard lock(mutex_);
        if (const auto it = verified_.find(std::string(token)); it != verified_.end()) {
            // Still within its validity and signed by a key of the set as it is now.
            if (it->second.expires_at + kLeewaySeconds > clock_() && clock_() < expires_at_)
                return it->second;
            verified_.erase(it);
        }
    }
    const auto header = decode_object(parts->header);
    const auto claims = decode_object(parts->payload);
    if (!header || !claims) return std::nullopt;
    const auto* alg = string_member(*header, "alg");
    const auto* kid = string_member(*header, "kid");
    // A kid is required because it is the only way a key is chosen; there is no trying of every
    // key in the set.
    if (!alg || *alg != "RS256" || !kid || kid->empty() || kid->size() > 256) return std::nullopt;

    // The claims are checked before the key is looked for, so a token that could never pass
    // costs no fetch.
    const auto* iss = string_member(*claims, "iss");
    const auto* sub = string_member(*claims, "sub");
    const auto exp = int_member(*claims, "exp");
    const auto nbf = int_member(*claims, "nbf");
    const auto now = clock_();
    if (!iss || *iss != settings_.issuer || !sub || sub->empty()) return std::nullopt;
    if (!audience_matches(*claims, settings_.audience)) return std::nullopt;
    // exp is required, nbf is not. Both get the same leeway for clocks that differ: with exp 1000
    // and a leeway of 60, the token would pass up to 1059 and fail at 1060.
    if (!exp || *exp + kLeewaySeconds <= now) return std::nullopt;
    if (nbf && *nbf - kLeewaySeconds > now) return std::nullopt;

    std::string signature;
    if (!util::base64url_decode(parts->signature, signature) || signature.empty())
        return std::nullopt;
    // mutex_ must be free here, as key_for locks it and may wait for the network. The returned
    // pointer keeps the key alive if another thread swaps the set.
    const auto key = key_for(std::string(*kid));
    if (!key) return std::nullopt;
    // The signature covers the encoded text as it was sent, not the decoded JSON: for "aa.bb.cc"
    // that is the first 2 + 1 + 2 = 5 characters, "aa.bb".
    const auto signing_input = token.substr(0, parts->header.size() + 1 + parts->payload.size());
    if (!rs256_valid(*key, signing_input, signature)) return std::nullopt;

    Auth0Identity id;
    id.subject = std::string(*sub);
    if (const auto* email = string_member(*claims, "email")) id.email = std::string(*email);
    id.email_verified = flag_member(*claims, "email_verified");
    id.expires_at = *exp;
    std::lock_guard lock(mutex_);
    // Bounds the memory: when full, the whole store is emptied rather than one entry evicted, at
    // the cost of one more signature check for each token still in use.
    if (verified_.size() >= kVerifiedTokens) verified_.clear();
    // If another thread has stored the same token meanwhile, emplace keeps that entry.
    verified_.emplace(std::string(token), id);
    return id;
}

// Asks the tenant for the profile on each call: nothing is cached and mutex_ is not taken. The
// token is not verified here, and members missing from the answer keep their defaults, so a caller
// has to compare the subject with that of a verified identity.
std::optional<Auth0Profile> Auth0Verifier::profile(const std::string& token) const {
    try {
        const auto doc = fetch_(settings_.tenant_url + "/userinfo", token);
        boost::system::error_code ec;
        auto v = json::parse(doc.body, ec);
        if (ec || !v.is_object()) return std::nullopt;
        const auto& o = v.as_object();
        Auth0Profile p;
        if (const auto* sub = string_member(o, "sub")) p.subject = std::string(*sub);
        if (const auto* email = string_member(o, "email")) p.email = std::string(*email);
        p.email_verified = flag_member(o, "email_verified");
        return p;
    } catch (const std::exception& e) {
        spdlog::warn("the Auth0 profile could not be read ({})", e.what());
        return std::nullopt;
    }
}

}  // namespace merid::server::auth
