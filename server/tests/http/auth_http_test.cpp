/*
 * Exercises password accounts over HTTP: sign-in, refresh, sign-out, invitation and reset links,
 * throttling and the profile colour. Tests start their own server process, sign in with the demo
 * credentials and then probe /api/auth/me with an access token to see whether that sign-in still
 * lives, while the refresh token is what renews or ends it. Links sent by mail are read back from
 * outbox files in the server's data directory. Many steps use up a token or end a session, so the
 * order inside a test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <regex>

#include "auth/jwt.hpp"
#include "support/server_process.hpp"
#include "util/crypto.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Throws on malformed JSON, which GoogleTest reports as a failure of the running test.
json::object parse(const std::string& body) {
    return json::parse(body).as_object();
}

// Serializing through json::object escapes quotes and backslashes, so a password with such
// characters still gives a valid body.
std::string login_body(const std::string& email, const std::string& password) {
    json::object o;
    o["email"] = email;
    o["password"] = password;
    return json::serialize(o);
}

// Returns a copy, so it can be called on a temporary such as the result of parse(r.body); at()
// throws when the member is absent.
std::string str(const json::object& o, const char* key) {
    return std::string(o.at(key).as_string());
}

TEST(AuthHttp, EveryDemoRoleSignsInAndReadsItsMeRecord) {
    merid::server::util::crypto_init();
    ServerProcess server;
    auto creds = server.credentials();
    ASSERT_GE(creds.size(), 10u);
    for (const auto* role : {"admin", "attorney", "cfo", "viewer"}) {
        auto c = server.user_with_role(role);
        auto r = server.send("POST", "/api/auth/login", login_body(c.email, c.password));
        ASSERT_EQ(r.status, 200) << role << ": " << r.body;
        auto session = parse(r.body);
        EXPECT_FALSE(str(session, "refresh_token").empty());
        EXPECT_EQ(session.at("expires_in").as_int64(), 900);

        // The access token is a JWT whose exp lies 15 minutes ahead.
        auto token = str(session, "access_token");
        auto claims = merid::server::auth::verify_access_token(token, kTestJwtSecret,
                                                               merid::server::auth::unix_now());
        ASSERT_TRUE(claims) << role;
        // A token issued at second 1000 expires at 1900; checked at 1003 it has 897 left. The
        // lower bound leaves under 20 seconds for the steps in between, and more than 900 would
        // mean a longer life than expires_in announced.
        auto ahead = claims->expires_at - merid::server::auth::unix_now();
        EXPECT_GT(ahead, 880);
        EXPECT_LE(ahead, 900);

        auto me = server.get("/api/auth/me", token);
        ASSERT_EQ(me.status, 200);
        auto m = parse(me.body);
        EXPECT_EQ(str(m, "role"), role);
        EXPECT_EQ(str(m, "email"), c.email);
        EXPECT_TRUE(m.at("id").is_string());
        EXPECT_TRUE(m.at("password_login").as_bool());
        EXPECT_FALSE(m.at("google_login").as_bool());
        // role is a const char*, so it is turned into a std::string to compare text and not
        // pointers. The line demands a null org_id for admin and a set one for the other three
        // roles.
        EXPECT_EQ(m.at("org_id").is_null(), std::string(role) == "admin");
    }
    // Addresses are matched without regard to case or surrounding space.
    auto c = server.user_with_role("viewer");
    auto r = server.send("POST", "/api/auth/login", login_body("  " + c.email + " ", c.password));
    EXPECT_EQ(r.status, 200);

    // The credentials file is readable by its owner only.
    struct stat st {};
    ASSERT_EQ(::stat((server.data_dir() / "initial-credentials.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST(AuthHttp, WrongPasswordsAreRefusedThenThrottled) {
    ServerProcess server;
    auto c = server.user_with_role("attorney");
    // Text that isn't JSON gets 400, while JSON of the wrong shape gets 422. Only the first row is
    // a wrong password for c.email, which matters for the count of failures below.
    const std::vector<std::pair<std::string, int>> cases = {
        {login_body(c.email, "wrong password"), 401},
        {login_body("nobody@nowhere.example", "whatever it is"), 401},
        {login_body(c.email, ""), 422},
        {"not json", 400},
        {"[1]", 422},
    };
    for (const auto& [body, status] : cases) {
        auto r = server.send("POST", "/api/auth/login", body);
        EXPECT_EQ(r.status, status) << body;
        EXPECT_TRUE(parse(r.body).contains("detail"));
    }
    EXPECT_EQ(parse(server.send("POST", "/api/auth/login", login_body(c.email, "x y z")).body)
                  .at("detail"),
              "Incorrect email or password.");
    // The table held one wrong password for this account and the request above another, so three
    // more make 1 + 1 + 3 = 5. The 422 for an empty password isn't needed to reach the limit.
    for (int i = 0; i < 3; ++i)
        server.send("POST", "/api/auth/login", login_body(c.email, "again wrong"));
    // Five failures on the account: even the right password now waits.
    auto blocked = server.send("POST", "/api/auth/login", login_body(c.email, c.password));
    EXPECT_EQ(blocked.status, 429);
    EXPECT_FALSE(str(parse(blocked.body), "detail").empty());
    // Another account from the same address is not blocked yet.
    auto other = server.user_with_role("viewer");
    EXPECT_EQ(
        server.send("POST", "/api/auth/login", login_body(other.email, other.password)).status,
        200);
}

TEST(AuthHttp, RefreshRotatesAndReuseEndsTheSignIn) {
    ServerProcess server;
    auto c = server.user_with_role("attorney");
    auto session =
        parse(server.send("POST", "/api/auth/login", login_body(c.email, c.password)).body);
    const auto first = str(session, "refresh_token");
    auto refresh = [&](const std::string& token) {
        json::object o;
        o["refresh_token"] = token;
        return server.send("POST", "/api/auth/refresh", json::serialize(o));
    };
    auto r1 = refresh(first);
    ASSERT_EQ(r1.status, 200) << r1.body;
    const auto second = str(parse(r1.body), "refresh_token");
    const auto second_access = str(parse(r1.body), "access_token");
    EXPECT_NE(second, first);
    EXPECT_EQ(server.get("/api/auth/me", second_access).status, 200);

    // The spent token has to be presented before second is tried: a refresh with second on its own
    // would rotate it, and nothing would have revoked it.
    EXPECT_EQ(refresh(first).status, 401) << "a rotated token is dead";
    EXPECT_EQ(refresh(second).status, 401) << "its reuse revoked the newest token too";
    EXPECT_EQ(server.get("/api/auth/me", second_access).status, 401)
        << "and the access tokens of that sign-in";
    // An empty refresh token is answered as a failed sign-in, 401, unlike the empty password at
    // login, which is 422.
    EXPECT_EQ(refresh("").status, 401);

    // Sign-out ends that sign-in at once, its access token included; another sign-in of the
    // same user goes on working.
    auto s2 = parse(server.send("POST", "/api/auth/login", login_body(c.email, c.password)).body);
    auto s3 = parse(server.send("POST", "/api/auth/login", login_body(c.email, c.password)).body);
    EXPECT_EQ(server.get("/api/auth/me", str(s2, "access_token")).status, 200);
    json::object out;
    out["refresh_token"] = s2.at("refresh_token");
    EXPECT_EQ(server.send("POST", "/api/auth/logout", json::serialize(out)).status, 204);
    EXPECT_EQ(refresh(str(s2, "refresh_token")).status, 401);
    EXPECT_EQ(server.get("/api/auth/me", str(s2, "access_token")).status, 401);
    EXPECT_EQ(server.get("/api/auth/me", str(s3, "access_token")).status, 200);
}

TEST(AuthHttp, ASignedOutSessionStaysEndedAcrossARestart) {
    // Both processes run on this directory, so what the first one stored is all the second can
    // know of the sign-out. The restart falls within the token's 900 seconds, so expiry doesn't
    // explain the 401.
    const auto dir = merid::test::make_temp_dir("merid-signout");
    std::string access;
    {
        ServerProcess server(true, {}, dir);
        auto c = server.user_with_role("viewer");
        auto s =
            parse(server.send("POST", "/api/auth/login", login_body(c.email, c.password)).body);
        access = str(s, "access_token");
        json::object out;
        out["refresh_token"] = s.at("refresh_token");
        ASSERT_EQ(server.send("POST", "/api/auth/logout", json::serialize(out)).status, 204);
        server.stop();
    }
    ServerProcess again(false, {}, dir);
    EXPECT_EQ(again.get("/api/auth/me", access).status, 401);
    fs::remove_all(dir);
}

TEST(AuthHttp, InvitationLinkSetsAPasswordOnceWithTheLengthRule) {
    ServerProcess server;
    auto admin = server.login(server.user_with_role("admin"));
    auto created = server.send(
        "POST", "/api/auth/users",
        R"({"email":"New.Person@Whitcombe.example","role":"viewer","send_email":true,"full_name":"Nia Person","org_id":1})",
        admin);
    ASSERT_EQ(created.status, 201) << created.body;
    auto user = parse(created.body);
    EXPECT_EQ(str(user, "email"), "new.person@whitcombe.example");
    EXPECT_FALSE(user.at("password_login").as_bool());
    auto setup = user.at("account_setup").as_object();
    EXPECT_EQ(str(setup, "delivery_status"), "outbox");
    std::smatch m;
    const auto url = str(setup, "url");
    // smatch points into the searched string, so url has to be a named variable that lives as long
    // as m is read. The $ makes the token the last thing in the link, and it goes into the query
    // strings below as it stands.
    ASSERT_TRUE(std::regex_search(url, m, std::regex("/account/setup\\?token=([A-Za-z0-9_%-]+)$")))
        << url;
    const std::string token = m[1];

    // The outbox holds the invitation, readable by the owner only.
    int messages = 0;
    for (const auto& f : fs::directory_iterator(server.data_dir() / "outbox")) {
        ++messages;
        EXPECT_EQ(static_cast<int>(f.status().permissions() & fs::perms::all), 0600);
    }
    EXPECT_EQ(messages, 1);

    EXPECT_EQ(server
                  .send("POST", "/api/auth/users",
                        R"({"email":"new.person@whitcombe.example","role":"viewer"})", admin)
                  .status,
              409);
    // This and the next request use an address that no account has, so the 422 comes from the
    // unknown role or organisation and not from a duplicate.
    EXPECT_EQ(server
                  .send("POST", "/api/auth/users",
                        R"({"email":"x@whitcombe.example","role":"owner"})", admin)
                  .status,
              422);
    EXPECT_EQ(server
                  .send("POST", "/api/auth/users",
                        R"({"email":"x@whitcombe.example","role":"viewer","org_id":999})", admin)
                  .status,
              422);

    // Verifying doesn't spend the link; the same token still sets the password below.
    auto verify = server.get("/api/auth/password/setup/verify?token=" + token);
    ASSERT_EQ(verify.status, 200) << verify.body;
    EXPECT_EQ(str(parse(verify.body), "purpose"), "invite");
    EXPECT_EQ(str(parse(verify.body), "email"), "new.person@whitcombe.example");
    EXPECT_EQ(server.get("/api/auth/password/setup/verify?token=bogus").status, 400);

    // An empty color leaves the member out of the body, so the server gets no colour at all and
    // not an empty one.
    auto set = [&](const std::string& password, const std::string& color = "") {
        json::object o;
        o["token"] = token;
        o["password"] = password;
        if (!color.empty()) o["color"] = color;
        return server.send("POST", "/api/auth/password/setup", json::serialize(o));
    };
    // Eleven characters are refused and twelve repeated letters pass, so the rule is about length
    // alone. Both refusals leave the token usable, as the accepted call after them shows.
    EXPECT_EQ(set("elevenchars").status, 422);
    EXPECT_EQ(set("aaaaaaaaaaaa", "chartreuse").status, 422);
    auto ok = set("aaaaaaaaaaaa", "teal");
    EXPECT_EQ(ok.status, 200) << ok.body;
    EXPECT_EQ(set("bbbbbbbbbbbb").status, 400) << "single use";
    EXPECT_EQ(server.get("/api/auth/password/setup/verify?token=" + token).status, 400);

    auto session = server.send("POST", "/api/auth/login",
                               login_body("new.person@whitcombe.example", "aaaaaaaaaaaa"));
    ASSERT_EQ(session.status, 200);
    EXPECT_EQ(str(parse(session.body).at("user").as_object(), "color"), "teal");
}

TEST(AuthHttp, ForgotPasswordAnswersAlikeAndItsLinkEndsOldSessions) {
    ServerProcess server;
    auto c = server.user_with_role("cfo");
    auto old = parse(server.send("POST", "/api/auth/login", login_body(c.email, c.password)).body);
    auto known =
        server.send("POST", "/api/auth/password/forgot", "{\"email\":\"" + c.email + "\"}");
    auto unknown =
        server.send("POST", "/api/auth/password/forgot", R"({"email":"nobody@nowhere.example"})");
    ASSERT_EQ(known.status, 200);
    // Equal bodies keep the answer from telling whether an address has an account.
    EXPECT_EQ(known.body, unknown.body);

    // Asked twice: two links in the outbox.
    ASSERT_EQ(
        server.send("POST", "/api/auth/password/forgot", "{\"email\":\"" + c.email + "\"}").status,
        200);
    std::vector<std::string> tokens;
    // Files come in no fixed order, so tokens[0] may be the older or the newer link; the test
    // holds for either because both verify until one is used. Exactly two tokens also means the
    // unknown address got no mail.
    for (const auto& f : fs::directory_iterator(server.data_dir() / "outbox")) {
        std::ifstream in(f.path());
        std::string mail(std::istreambuf_iterator<char>(in), {});
        std::smatch m;
        ASSERT_TRUE(std::regex_search(mail, m, std::regex("token=([A-Za-z0-9_%-]+)"))) << mail;
        tokens.push_back(m[1]);
    }
    ASSERT_EQ(tokens.size(), 2u);
    for (const auto& t : tokens) {
        auto verify = parse(server.get("/api/auth/password/setup/verify?token=" + t).body);
        EXPECT_EQ(str(verify, "purpose"), "password_reset");
    }
    json::object o;
    o["token"] = tokens[0];
    o["password"] = "a brand new passphrase";
    ASSERT_EQ(server.send("POST", "/api/auth/password/setup", json::serialize(o)).status, 200);

    // Setting the password voided the other link: it can no longer set another one.
    EXPECT_EQ(server.get("/api/auth/password/setup/verify?token=" + tokens[1]).status, 400);
    o["token"] = tokens[1];
    // The new passphrase is long enough to be accepted, so only the voided link explains the 400.
    o["password"] = "someone else's passphrase";
    EXPECT_EQ(server.send("POST", "/api/auth/password/setup", json::serialize(o)).status, 400);

    // Sessions signed in with the old password end, their access tokens at once.
    EXPECT_EQ(server.get("/api/auth/me", str(old, "access_token")).status, 401);
    json::object r;
    r["refresh_token"] = old.at("refresh_token");
    EXPECT_EQ(server.send("POST", "/api/auth/refresh", json::serialize(r)).status, 401);
    EXPECT_EQ(server.send("POST", "/api/auth/login", login_body(c.email, c.password)).status, 401);
    EXPECT_EQ(server.send("POST", "/api/auth/login", login_body(c.email, "a brand new passphrase"))
                  .status,
              200);
}

TEST(AuthHttp, ColourTakesOnlyPaletteSlugsOrNull) {
    ServerProcess server;
    auto token = server.login(server.user_with_role("viewer"));
    // null is a value and clears the colour, but a missing member is refused. The last row is a
    // valid slug sent as a bare string instead of an object.
    const std::vector<std::pair<std::string, int>> cases = {
        {R"({"color":"espresso"})", 200},
        {R"({"color":null})", 200},
        {R"({"color":"chartreuse"})", 422},
        {R"({"color":"#ff0000"})", 422},
        {R"({"color":3})", 422},
        {R"({})", 422},
        {R"("teal")", 422},
    };
    for (const auto& [body, status] : cases) {
        EXPECT_EQ(server.send("PUT", "/api/auth/me/color", body, token).status, status) << body;
    }
    server.send("PUT", "/api/auth/me/color", R"({"color":"plum"})", token);
    EXPECT_EQ(str(parse(server.get("/api/auth/me", token).body), "color"), "plum");
    // The colour was plum a moment ago, so the null read back shows that it was cleared and not
    // merely never set.
    server.send("PUT", "/api/auth/me/color", R"({"color":null})", token);
    EXPECT_TRUE(parse(server.get("/api/auth/me", token).body).at("color").is_null());
}

}  // namespace
