/*
 * Checks that access tokens give back their claims only while they are unexpired, unaltered and
 * signed with the expected key, and that password hashes match only their own password. Tokens
 * come from sign_access_token and are read by verify_access_token, which takes the current time as
 * an argument, so expiry is tested without waiting. The fixture sets up the crypto library once,
 * before the first test.
 */
#include <gtest/gtest.h>

#include "auth/jwt.hpp"
#include "util/crypto.hpp"

using namespace merid::server::auth;
using namespace merid::server::util;

namespace {

constexpr std::string_view kKey = "unit-test-key-with-enough-length-000000";

class JwtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { crypto_init(); }
    // Times are plain seconds on a made-up clock: issued at 1000, expiring at exp.
    AccessClaims claims(std::int64_t exp) {
        AccessClaims c;
        c.user_id = 42;
        c.session = "s-1";
        c.role = "attorney";
        c.org_id = 7;
        c.issued_at = 1000;
        c.expires_at = exp;
        return c;
    }
};

// With exp at 2000, second 1999 is the last one accepted and 2000 itself is already refused.
TEST_F(JwtTest, RoundTripsClaimsUntilExpiry) {
    auto token = sign_access_token(claims(2000), kKey);
    auto back = verify_access_token(token, kKey, 1999);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->user_id, 42);
    EXPECT_EQ(back->session, "s-1");
    EXPECT_EQ(back->role, "attorney");
    EXPECT_EQ(back->org_id, 7);
    EXPECT_EQ(back->expires_at, 2000);
    EXPECT_FALSE(verify_access_token(token, kKey, 2000)) << "exp is exclusive";
    EXPECT_FALSE(verify_access_token(token, kKey, 5000));
}

// Verification runs at 1500, well inside the valid period of 1000 to 2000, so expiry cannot be
// what causes a refusal.
TEST_F(JwtTest, RejectsTamperedForgedAndMalformedTokens) {
    const auto good = sign_access_token(claims(2000), kKey);
    // The first and last dots bound the payload in header.payload.signature; its length is dot2 -
    // dot1 - 1.
    const auto dot1 = good.find('.');
    const auto dot2 = good.rfind('.');
    const std::string header = good.substr(0, dot1);
    const std::string signature = good.substr(dot2 + 1);

    std::string raw;
    ASSERT_TRUE(base64url_decode(good.substr(dot1 + 1, dot2 - dot1 - 1), raw));
    auto admin_payload = raw;
    // The 8 characters of "attorney" give way to "admin". The JSON still parses, so the old
    // signature no longer fitting the payload is what must give the change away.
    admin_payload.replace(admin_payload.find("attorney"), 8, "admin");
    const std::string none_header = base64url_encode(R"({"alg":"none","typ":"JWT"})");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"role raised in payload",
         header + "." + base64url_encode(admin_payload) + "." + signature},
        {"signed with another key",
         sign_access_token(claims(2000), "another-key-0000000000000000000")},
        {"alg none without signature", none_header + "." + base64url_encode(raw) + "."},
        {"alg none with old signature",
         none_header + "." + base64url_encode(raw) + "." + signature},
        {"two segments", header + "." + base64url_encode(raw)},
        {"four segments", good + ".x"},
        {"not base64", "***.***.***"},
        {"empty", ""},
        {"no session",
         [&] {
             // This token is correctly signed with kKey, so only the empty session can get it
             // refused. The "payload not json" case below likewise carries an HMAC computed over
             // its own header and payload.
             auto p = claims(2000);
             p.session.clear();
             return sign_access_token(p, kKey);
         }()},
        {"payload not json",
         header + "." + base64url_encode("nope") + "." +
             base64url_encode(hmac_sha256(kKey, header + "." + base64url_encode("nope")))},
    };
    for (const auto& [name, token] : cases) {
        EXPECT_FALSE(verify_access_token(token, kKey, 1500)) << name;
    }
}

// A trailing space makes a different password, so input is not trimmed. An empty stored hash
// matches nothing, and hashing the same password twice gives different strings because of the
// salt.
TEST_F(JwtTest, PasswordHashesVerifyOnlyTheirPassword) {
    auto h = hash_password("correct horse battery");
    EXPECT_TRUE(verify_password("correct horse battery", h));
    EXPECT_FALSE(verify_password("correct horse battery ", h));
    EXPECT_FALSE(verify_password("", h));
    EXPECT_FALSE(verify_password("anything", ""));
    EXPECT_NE(h, hash_password("correct horse battery")) << "salted";
}

}  // namespace
