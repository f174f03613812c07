/*
 * Starts a server beside a fake tenant and checks which RS256 tokens sign in, which are refused
 * and when access ends. claims() makes the payload, an RsaTestKey signs it, and tenant_args()
 * tells the server which domain, audience and tenant URL to work with. The first test is one
 * sequence on shared server state: it links accounts, tries tokens that conflict with those links,
 * then removes a password and deactivates an account, so its steps depend on their order. The
 * second runs the server without tenant arguments.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "auth/jwt.hpp"
#include "support/demo_users.hpp"
#include "support/fake_auth0_tenant.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

const std::string kDomain = "tenant.example";
const std::string kAudience = "https://api.merid.example";

// With no email, both e-mail members are absent rather than empty or false; the tests use this to
// sign in by subject alone. iat and exp come from one clock reading, so exp is exactly 600 seconds
// after iat.
json::object claims(const std::string& sub, std::optional<std::string> email = {},
                    bool verified = true) {
    const auto now = merid::server::auth::unix_now();
    json::object c{{"iss", "https://" + kDomain + "/"},
                   {"sub", sub},
                   {"aud", kAudience},
                   {"iat", now},
                   {"exp", now + 600}};
    if (email) {
        c["email"] = *email;
        c["email_verified"] = verified;
    }
    return c;
}

// Domain and audience are the constants that claims() writes into iss and aud, so both sides have
// to change together. The URL is the fake's own and differs from the issuer.
std::vector<std::string> tenant_args(const FakeAuth0Tenant& t) {
    return {"--auth0-domain",     kDomain, "--auth0-audience", kAudience,
            "--auth0-tenant-url", t.url()};
}

TEST(Auth0Http, ATenantTokenSignsInTheInvitedAccountItNames) {
    merid::server::util::crypto_init();
    FakeAuth0Tenant tenant;
    RsaTestKey key("tenant-key");
    tenant.serve({&key});
    ServerProcess server(true, tenant_args(tenant));

    // By verified e-mail in the token; the account is then linked to the subject.
    const auto first = key.token(claims("google-oauth2|eleanor", kEleanor));
    auto r = server.get("/api/auth/me", first);
    ASSERT_EQ(r.status, 200) << r.body;
    auto me = json::parse(r.body);
    EXPECT_EQ(me.at("email").as_string(), kEleanor);
    EXPECT_TRUE(me.at("google_login").as_bool());
    // The me read hands an Auth0 caller the document-text cookie, as sign-in does.
    const auto cookie = r.header("set-cookie");
    EXPECT_NE(cookie.find(first), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("Path=/api/chat/document/"), std::string::npos);

    // Linked: a later token with the subject alone is the same account.
    r = server.get("/api/auth/me", key.token(claims("google-oauth2|eleanor")));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body).at("email").as_string(), kEleanor);

    // Without an address in the token, the tenant's profile gives it.
    const auto bare = key.token(claims("google-oauth2|marcus"));
    // The profile is registered for this very token string, so the request below has to send bare
    // itself.
    tenant.profile(bare,
                   {{"sub", "google-oauth2|marcus"}, {"email", kMarcus}, {"email_verified", true}});
    r = server.get("/api/auth/me", bare);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body).at("email").as_string(), kMarcus);

    // Accounts come from invitations only.
    const auto lying_profile = key.token(claims("google-oauth2|mallory"));
    // The profile has a verified address that belongs to an account, but its sub differs from the
    // token's. That mismatch is the reason for the refusal.
    tenant.profile(
        lying_profile,
        {{"sub", "google-oauth2|someone-else"}, {"email", kViewer}, {"email_verified", true}});
    struct Case {
        const char* what;
        std::string token;
    };
    // The impostor row relies on the steps above having linked Eleanor's account to another
    // subject. The unverified row names the viewer, who signs in further down once the same
    // address comes verified.
    const std::vector<Case> refused = {
        {"unverified address", key.token(claims("google-oauth2|tom", kViewer, false))},
        {"unknown address", key.token(claims("google-oauth2|new", "stranger@elsewhere.example"))},
        {"address already linked to another subject",
         key.token(claims("google-oauth2|impostor", kEleanor))},
        {"profile of another subject", lying_profile},
        {"no address anywhere", key.token(claims("google-oauth2|nobody"))},
    };
    for (const auto& c : refused)
        EXPECT_EQ(server.get("/api/auth/me", c.token).status, 401) << c.what;
    // The viewer was not linked by the refused attempts.
    const auto admin = server.login(server.user_with_role("admin"));
    const auto users = json::parse(server.get("/api/access/users", admin).body);
    r = server.get("/api/auth/me", key.token(claims("google-oauth2|tom-real", kViewer)));
    EXPECT_EQ(r.status, 200) << r.body;

    std::string eleanor_id, marcus_id;
    for (const auto& u : users.as_array()) {
        if (u.at("email").as_string() == kEleanor) eleanor_id = std::string(u.at("id").as_string());
        if (u.at("email").as_string() == kMarcus) marcus_id = std::string(u.at("id").as_string());
    }
    // With Google linked, password login may be turned off: the password and its sessions end,
    // Google sign-in goes on.
    std::string password;
    for (const auto& c : server.credentials()) {
        if (c.email == kMarcus) password = c.password;
    }
    const json::object login{{"email", kMarcus}, {"password", password}};
    // Signs in while the password still works, so that password_token is a live session whose end
    // can be seen after the PATCH.
    const auto session =
        json::parse(server.send("POST", "/api/auth/login", json::serialize(login)).body);
    const std::string password_token(session.at("access_token").as_string());
    r = server.send("PATCH", "/api/access/users/" + marcus_id + "/password", R"({"password":null})",
                    admin);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_FALSE(json::parse(r.body).at("password_login").as_bool());
    EXPECT_EQ(server.get("/api/auth/me", password_token).status, 401);
    EXPECT_EQ(server.send("POST", "/api/auth/login", json::serialize(login)).status, 401);
    EXPECT_EQ(server.get("/api/auth/me", bare).status, 200);

    // A deactivated account's token stops working at once.
    ASSERT_EQ(
        server.send("PATCH", "/api/access/users/" + eleanor_id, R"({"is_active":false})", admin)
            .status,
        200);
    // The token is still within its 600 seconds, so the refusal comes from the account's state and
    // not from expiry.
    EXPECT_EQ(server.get("/api/auth/me", first).status, 401);
    EXPECT_EQ(tenant.key_set_requests(), 1) << "one key-set fetch served every token";
}

TEST(Auth0Http, WithoutATenantRs256IsRefusedWithoutAnyOutboundCall) {
    merid::server::util::crypto_init();
    FakeAuth0Tenant tenant;
    RsaTestKey key("tenant-key");
    tenant.serve({&key});
    ServerProcess server(true);
    // These are the claims that signed Eleanor in above; only the server's missing tenant
    // arguments differ.
    const auto token = key.token(claims("google-oauth2|eleanor", kEleanor));
    EXPECT_EQ(server.get("/api/auth/me", token).status, 401);
    EXPECT_EQ(server.get("/api/cases", token).status, 401);
    EXPECT_EQ(tenant.requests(), 0);
}

}  // namespace
