/*
 * Checks the token verifier against a fake tenant that serves chosen key sets, using tokens signed
 * with freshly generated RSA keys. Time is an atomic that the tests set by hand and the verifier
 * reads through a callback, so expiry, cache age and the spacing of fetches are tested without
 * waiting. fetch_count() shows whether a call was answered from cached keys or went to the tenant.
 * Within a test the steps depend on their order, since each one starts from the cache and the
 * clock the previous one left.
 */
#include "auth/auth0.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/json.hpp>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "support/fake_auth0_tenant.hpp"
#include "support/rsa_jwt.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
using merid::server::auth::Auth0Settings;
using merid::server::auth::Auth0Verifier;
namespace json = boost::json;

namespace {

const std::string kIssuer = "https://tenant.example/";
const std::string kAudience = "https://api.merid.example";
// A fixed start for the fake clock, so no result depends on the real date.
constexpr std::int64_t kStart = 1'800'000'000;

using FakeTenant = FakeAuth0Tenant;

// Holds what most tests start from: a tenant already serving key-a and a clock at kStart. The
// verifier is made separately, so a test can first change what the tenant serves or how fast it
// answers.
struct Fixture {
    FakeTenant tenant;
    std::atomic<std::int64_t> now{kStart};
    RsaTestKey a{"key-a"};

    Fixture() {
        merid::server::util::crypto_init();
        tenant.serve({&a});
    }
    // A verifier pointed at the fake (the settings are fixed at construction).
    static Auth0Verifier make(FakeTenant& t, std::atomic<std::int64_t>& clock) {
        // The clock is captured by reference: a later store to it is seen on the next read, and it
        // must outlive the verifier.
        return Auth0Verifier(Auth0Settings{kIssuer, kAudience, t.url()}, {},
                             [&clock] { return clock.load(); });
    }
    // iat and exp are counted from the fake time at the call, so claims made after the clock moves
    // are fresh again. The audience is a list of two, so ours has to be found among others.
    json::object claims(std::int64_t exp_in = 600) const {
        return {{"iss", kIssuer},
                {"sub", "google-oauth2|1001"},
                {"aud", json::array{kAudience, kIssuer + "userinfo"}},
                {"iat", now.load()},
                {"exp", now.load() + exp_in},
                {"email", "eleanor.whitcombe@whitcombe.example"},
                {"email_verified", true}};
    }
};

TEST(Auth0Verifier, AcceptsOnlyAProperRs256TokenOfTheTenantForTheApi) {
    merid::server::util::crypto_init();
    FakeTenant tenant;
    std::atomic<std::int64_t> now{kStart};
    // stranger shares the kid "key-a" but has its own key pair and is not served. small is served,
    // so its token cannot be refused merely as coming from an unknown key.
    RsaTestKey a("key-a"), small("key-small", 1024), stranger("key-a");
    tenant.serve({&a, &small});
    auto v = Fixture::make(tenant, now);
    const json::object good{
        {"iss", kIssuer},        {"sub", "google-oauth2|1001"},
        {"aud", kAudience},      {"exp", kStart + 600},
        {"nbf", kStart - 10},    {"email", "eleanor.whitcombe@whitcombe.example"},
        {"email_verified", true}};
    // Copies the good claims and changes one, or removes it when the value is null, so each row
    // built with it differs from an accepted token in a single claim.
    auto with = [&](const char* key, json::value value) {
        auto c = good;
        if (value.is_null()) {
            c.erase(key);
        } else {
            c[key] = value;
        }
        return c;
    };
    const auto id = v.verify(a.token(good));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->subject, "google-oauth2|1001");
    EXPECT_EQ(id->email, "eleanor.whitcombe@whitcombe.example");
    EXPECT_TRUE(id->email_verified);
    EXPECT_EQ(id->expires_at, kStart + 600);

    const json::object rs_header{{"alg", "RS256"}, {"kid", "key-a"}};
    auto tampered = a.token(good);
    // The payload starts with {"iss", which encodes as "eyJ". Three past the dot is the "J", and
    // flipping its lowest bit makes it "K": still a base64url character, but no longer the text
    // that was signed.
    tampered[tampered.find('.') + 3] ^= 1;
    struct Case {
        const char* what;
        std::string token;
    };
    // The forged rows name the served kid "key-a", so an unknown key cannot be why they fail. The
    // expired row lies 120 seconds in the past and must stay further back than kLeewaySeconds.
    const std::vector<Case> table = {
        {"another issuer", a.token(with("iss", "https://evil.example/"))},
        {"no issuer", a.token(with("iss", nullptr))},
        {"another audience", a.token(with("aud", "https://other.api"))},
        {"audience list without ours", a.token(with("aud", json::array{"x", "y"}))},
        {"expired", a.token(with("exp", kStart - 120))},
        {"no expiry", a.token(with("exp", nullptr))},
        {"not yet valid", a.token(with("nbf", kStart + 600))},
        {"no subject", a.token(with("sub", nullptr))},
        {"alg none", forged_token({{"alg", "none"}, {"kid", "key-a"}}, good, "")},
        {"HS256 keyed with the public key",
         forged_token({{"alg", "HS256"}, {"kid", "key-a"}}, good, a.public_bytes())},
        {"RS256 header, HMAC signature", forged_token(rs_header, good, a.public_bytes())},
        {"signed by another key under the same kid", stranger.token(good)},
        {"a key under 2048 bits", small.token(good)},
        {"no kid", a.sign({{"alg", "RS256"}}, good)},
        {"payload changed after signing", tampered},
        {"not a token", "abc.def"},
    };
    for (const auto& c : table) EXPECT_FALSE(v.verify(c.token)) << c.what;
    // Refusing the whole table must leave no state behind that blocks a valid token.
    EXPECT_TRUE(v.verify(a.token(good))) << "the good token still passes";
}

TEST(Auth0Verifier, UnknownKeyIdsFetchAtMostOncePerThirtySeconds) {
    Fixture f;
    auto v = Fixture::make(f.tenant, f.now);
    // This first call fills the cache and starts the 30-second interval the rest of the test
    // measures.
    ASSERT_TRUE(v.verify(f.a.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 1);
    // A flood of made-up key ids within 30 seconds costs one fetch (the first), then none.
    for (int i = 0; i < 200; ++i) {
        // Integer division moves the clock one second per ten tokens, from kStart to kStart + 19,
        // so the whole flood stays inside the interval.
        f.now = kStart + i / 10;
        const auto forged =
            f.a.sign({{"alg", "RS256"}, {"kid", "flood-" + std::to_string(i)}}, f.claims());
        EXPECT_FALSE(v.verify(forged));
    }
    EXPECT_EQ(v.fetch_count(), 1) << "the first fetch was under 30 seconds ago";
    // 31 seconds after the only fetch, an unknown key id may cause one more.
    f.now = kStart + 31;
    EXPECT_FALSE(v.verify(f.a.sign({{"alg", "RS256"}, {"kid", "flood-late"}}, f.claims())));
    EXPECT_EQ(v.fetch_count(), 2);
    // The tenant's own count confirms that the verifier's counter matches real requests.
    EXPECT_EQ(f.tenant.requests(), 2);
    // The known key was never refetched for.
    EXPECT_TRUE(v.verify(f.a.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 2);
}

TEST(Auth0Verifier, ARotatedKeyIsLearntAndARetiredOneDropped) {
    Fixture f;
    auto v = Fixture::make(f.tenant, f.now);
    ASSERT_TRUE(v.verify(f.a.token(f.claims())));
    RsaTestKey b("key-b");
    f.tenant.serve({&b});
    // 45 seconds after the first fetch, so the unknown "key-b" is allowed to trigger another.
    f.now = kStart + 45;
    EXPECT_TRUE(v.verify(b.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 2);
    // These claims are newly made and unexpired, so only the missing key can cause the refusal.
    EXPECT_FALSE(v.verify(f.a.token(f.claims()))) << "the retired key left with the new set";
}

TEST(Auth0Verifier, TheCacheFollowsMaxAgeWithinBoundsAndOutlivesAnOutage) {
    Fixture f;
    f.tenant.serve({&f.a}, "public, max-age=1");
    auto v = Fixture::make(f.tenant, f.now);
    ASSERT_TRUE(v.verify(f.a.token(f.claims())));
    // max-age=1 is held to the lower bound: no fetch before it.
    f.now = kStart + Auth0Verifier::kMinCacheSeconds - 1;
    EXPECT_TRUE(v.verify(f.a.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 1);
    // Past it, the tenant is down: the fetch fails and the cached key still verifies.
    f.tenant.fail(true);
    f.now = kStart + Auth0Verifier::kMinCacheSeconds + 1;
    EXPECT_TRUE(v.verify(f.a.token(f.claims())));
    // A failed fetch counts as well, which is what spaces out the retries below.
    EXPECT_EQ(v.fetch_count(), 2);
    // During the outage it retries at most every 30 seconds.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(v.verify(f.a.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 2);
    f.now += 31;
    EXPECT_TRUE(v.verify(f.a.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 3);
    // Back up with a huge max-age: held to the upper bound.
    f.tenant.fail(false);
    f.tenant.serve({&f.a}, "max-age=99999999");
    f.now += 31;
    EXPECT_TRUE(v.verify(f.a.token(f.claims(Auth0Verifier::kMaxCacheSeconds * 2))));
    EXPECT_EQ(v.fetch_count(), 4);
    // The time of the last successful fetch. The two checks below sit one second before and one
    // second after the upper bound counted from it.
    const auto refreshed = f.now.load();
    f.now = refreshed + Auth0Verifier::kMaxCacheSeconds - 1;
    EXPECT_TRUE(v.verify(f.a.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 4);
    f.now = refreshed + Auth0Verifier::kMaxCacheSeconds + 1;
    EXPECT_TRUE(v.verify(f.a.token(f.claims())));
    EXPECT_EQ(v.fetch_count(), 5);
}

TEST(Auth0Verifier, ATokenVerifiedOnceStillExpiresOnTime) {
    Fixture f;
    auto v = Fixture::make(f.tenant, f.now);
    const auto token = f.a.token(f.claims(60));
    ASSERT_TRUE(v.verify(token));
    f.now += 30;
    EXPECT_TRUE(v.verify(token));
    // The clock is now 90 seconds plus the leeway past minting, and the token expired at 60, so it
    // is 30 seconds beyond any tolerance. The earlier successes with the same string must not
    // carry it through.
    f.now += 60 + Auth0Verifier::kLeewaySeconds;
    EXPECT_FALSE(v.verify(token));
}

TEST(Auth0Verifier, CallersArrivingDuringAFetchShareIt) {
    Fixture f;
    // The slow answer keeps the first fetch open long enough for the other threads to arrive
    // during it.
    f.tenant.delay(std::chrono::milliseconds(300));
    auto v = Fixture::make(f.tenant, f.now);
    const auto token = f.a.token(f.claims());
    std::atomic<int> ok{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&] {
            if (v.verify(token)) ++ok;
        });
    }
    for (auto& t : callers) t.join();
    EXPECT_EQ(ok, 8);
    // All eight callers passed, yet the tenant saw one request.
    EXPECT_EQ(f.tenant.requests(), 1);
}

// The directive is found among others and whatever its case. Text without a numeric max-age gives
// a result that tests false.
TEST(Auth0Verifier, MaxAgeIsReadFromCacheControl) {
    using merid::server::auth::parse_max_age;
    EXPECT_EQ(parse_max_age("public, max-age=600, must-revalidate"), 600);
    EXPECT_EQ(parse_max_age("Max-Age=42"), 42);
    EXPECT_FALSE(parse_max_age("no-cache"));
    EXPECT_FALSE(parse_max_age("max-age=abc"));
    EXPECT_FALSE(parse_max_age(""));
}

}  // namespace
