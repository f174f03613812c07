/*
 * Runs the real server binary and checks its HTTP surface from outside: who may call a route, how
 * preferences and telemetry treat good and bad bodies, what a static UI directory serves,
 * cross-origin answers and the body size limit. The access test asks the binary itself for its
 * route table, turns the path patterns into sendable targets and tries them with tokens that must
 * fail. Some of those tokens are signed in the test process, with a chosen key and expiry, and
 * never come from a login. Each test starts its own ServerProcess.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdio>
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

// One entry of the printed route table. A role missing from roles must be answered with 403,
// unless is_public takes the route out of the check.
struct RouteInfo {
    std::string method, path;
    bool is_public;
    std::vector<std::string> roles;
};

// Runs the binary through the shell, with single quotes so that a path with spaces stays one word,
// and reads its output as JSON. If the binary prints nothing, json::parse throws, so a failed run
// cannot pass for an empty table.
std::vector<RouteInfo> route_table() {
    std::string cmd = "'" + server_binary().string() + "' --print-routes";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run the server binary");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    std::vector<RouteInfo> routes;
    const json::value table = json::parse(out);
    for (const auto& v : table.as_array()) {
        const auto& o = v.as_object();
        RouteInfo r{std::string(o.at("method").as_string()),
                    std::string(o.at("path").as_string()),
                    o.at("public").as_bool(),
                    {}};
        for (const auto& role : o.at("roles").as_array()) r.roles.emplace_back(role.as_string());
        routes.push_back(std::move(r));
    }
    return routes;
}

// Fills each {placeholder} with 1, so "/a/{id}/b/{n}" becomes "/a/1/b/1". The record need not
// exist: the access test expects 401 or 403 whatever the id.
std::string concrete(const std::string& pattern) {
    return std::regex_replace(pattern, std::regex("\\{[^}]+\\}"), "1");
}

// Signs an access token without a login. exp_offset is added to the present time, so -60 gives a
// token that has already expired, and key may differ from the one the server checks with.
std::string mint(std::int64_t user_id, const std::string& role, std::int64_t exp_offset,
                 const std::string& key) {
    merid::server::auth::AccessClaims c;
    c.user_id = user_id;
    c.session = "test-session";
    c.role = role;
    c.issued_at = merid::server::auth::unix_now();
    c.expires_at = c.issued_at + exp_offset;
    return merid::server::auth::sign_access_token(c, key);
}

TEST(RoutesHttp, EveryProtectedRouteRefusesMissingExpiredAndForgedTokensAndWrongRoles) {
    // mint() signs in this process, so the crypto setup is needed here and not just in the server.
    merid::server::util::crypto_init();
    auto routes = route_table();
    // A short or empty table would let the loops below pass without checking anything.
    ASSERT_GT(routes.size(), 5u);
    ServerProcess server;

    std::map<std::string, std::string> token_of;
    std::map<std::string, std::int64_t> id_of;
    // A token per role comes from a real login. The id in the answer is a JSON string, hence
    // stoll.
    for (const auto* role : {"admin", "attorney", "cfo", "viewer"}) {
        token_of[role] = server.login(server.user_with_role(role));
        id_of[role] = std::stoll(std::string(
            json::parse(server.get("/api/auth/me", token_of[role]).body).at("id").as_string()));
    }
    const auto admin_id = id_of["admin"];
    // The expired and forged entries carry the real admin's id and role, so the user is no reason
    // to refuse them: one has a past expiry, the other a foreign key. The last is unexpired and
    // signed with the test secret, but names an unknown user.
    const std::vector<std::pair<std::string, std::string>> bad_tokens = {
        {"missing", ""},
        {"expired", mint(admin_id, "admin", -60, kTestJwtSecret)},
        {"forged", mint(admin_id, "admin", 600, "some-other-key-0123456789abcdef012345")},
        {"garbage", "not.a.token"},
        {"unknown user", mint(999999, "admin", 600, kTestJwtSecret)},
    };
    int protected_routes = 0;
    for (const auto& route : routes) {
        const auto target = concrete(route.path);
        // A well-formed body keeps a parse error from being the reason for a refusal.
        const std::string body = route.method == "GET" || route.method == "DELETE" ? "" : "{}";
        if (route.is_public) continue;
        ++protected_routes;
        for (const auto& [name, token] : bad_tokens) {
            auto r = server.send(route.method, target, body, token);
            EXPECT_EQ(r.status, 401)
                << route.method << " " << route.path << " with a " << name << " token";
        }
        for (const auto& [role, token] : token_of) {
            // Permitted roles are skipped, since their request would reach the handler and could
            // change data. With roles admin and attorney, the cfo and viewer tokens must get 403.
            bool allowed =
                std::find(route.roles.begin(), route.roles.end(), role) != route.roles.end();
            if (allowed) continue;
            auto r = server.send(route.method, target, body, token);
            EXPECT_EQ(r.status, 403) << route.method << " " << route.path << " as " << role;
        }
    }
    // Fails if the table marks nearly everything public, when the loop would have tested almost
    // nothing.
    EXPECT_GT(protected_routes, 3);
}

TEST(RoutesHttp, PreferencesKeepTheWholeObjectAndRefuseOthers) {
    ServerProcess server;
    auto token = server.login(server.user_with_role("attorney"));
    EXPECT_EQ(server.get("/api/me/prefs", token).body, "{}");
    const std::string prefs =
        R"({"theme":"dark","case_modules":{"collapsed":{"discovery":true},"hidden":{}},"future_key":[1,2]})";
    ASSERT_EQ(server.send("PUT", "/api/me/prefs", prefs, token).status, 200);
    // Parsed values are compared, so key order and spacing do not matter; future_key must come
    // back although no other line here knows it.
    EXPECT_EQ(json::parse(server.get("/api/me/prefs", token).body), json::parse(prefs));
    // Valid JSON that is not an object gets 422; text that does not parse gets 400.
    const std::vector<std::pair<std::string, int>> refused = {
        {"[1,2]", 422}, {"null", 422}, {"\"dark\"", 422}, {"7", 422}, {"{oops", 400},
    };
    for (const auto& [body, status] : refused) {
        EXPECT_EQ(server.send("PUT", "/api/me/prefs", body, token).status, status) << body;
    }
    EXPECT_EQ(json::parse(server.get("/api/me/prefs", token).body), json::parse(prefs))
        << "nothing lost";
    // Replace, not merge.
    server.send("PUT", "/api/me/prefs", R"({"theme":"scotus"})", token);
    EXPECT_EQ(server.get("/api/me/prefs", token).body, R"({"theme":"scotus"})");
    // Each user has their own.
    auto other = server.login(server.user_with_role("viewer"));
    EXPECT_EQ(server.get("/api/me/prefs", other).body, "{}");
}

TEST(RoutesHttp, TelemetryStoresValidEventsAndRefusesBadBatches) {
    ServerProcess server;
    auto token = server.login(server.user_with_role("viewer"));
    auto ok = server.send(
        "POST", "/api/telemetry/perf",
        R"({"events":[{"name":"cases.list","duration_ms":812,"path":"/cases","metadata":{"status":200}}]})",
        token);
    EXPECT_EQ(ok.status, 202) << ok.body;
    // The JSON is sound but the duration is negative, so this is 422, while the unparseable text
    // below is 400.
    EXPECT_EQ(server
                  .send("POST", "/api/telemetry/perf",
                        R"({"events":[{"name":"x","duration_ms":-4}]})", token)
                  .status,
              422);
    EXPECT_EQ(server.send("POST", "/api/telemetry/perf", "{not json", token).status, 400);
    EXPECT_EQ(server.get("/api/health").status, 200) << "still serving";
}

TEST(RoutesHttp, StaticFallbackUnknownApiPathsAndCors) {
    auto ui = make_temp_dir("merid-ui");
    fs::create_directories(ui / "assets");
    std::ofstream(ui / "index.html") << "<!doctype html><div id=root>entry</div>";
    std::ofstream(ui / "assets" / "core-abc123.js") << "export const x = 1;";
    ServerProcess server(false, {"--ui-dir", ui.string(), "--allowed-origin", "merid://app"});

    struct Case {
        std::string method, target;
        int status;
        std::string type_prefix, body_part;
    };
    // Paths that match no file get the entry page with 200, so links into the UI work on reload.
    // Under /assets/ and /api a miss is a JSON 404 instead, so a script request never receives
    // HTML. The encoded ".." path also ends at the entry page, and a wrong method gets 405.
    const std::vector<Case> cases = {
        {"GET", "/", 200, "text/html", "entry"},
        {"GET", "/cases/12?chat=1", 200, "text/html", "entry"},
        {"GET", "/settings", 200, "text/html", "entry"},
        {"GET", "/assets/core-abc123.js", 200, "text/javascript", "export const x"},
        {"GET", "/assets/core-gone999.js", 404, "application/json", "detail"},
        {"GET", "/assets/", 404, "application/json", "detail"},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", 200, "text/html", "entry"},
        {"GET", "/api/no/such/thing", 404, "application/json", "detail"},
        {"GET", "/api", 404, "application/json", "detail"},
        {"POST", "/cases", 405, "application/json", "detail"},
        {"DELETE", "/api/health", 405, "application/json", "detail"},
    };
    for (const auto& c : cases) {
        auto r = http_request(server.port(), c.method, c.target);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
        // rfind with position 0 tests for a prefix, so a charset may follow the type.
        EXPECT_EQ(r.header("content-type").rfind(c.type_prefix, 0), 0u) << c.target;
        EXPECT_NE(r.body.find(c.body_part), std::string::npos) << c.target;
    }

    // Carries no token, as a browser's preflight does not, though the target route needs one.
    auto preflight = [&](const std::string& origin) {
        return http_request(server.port(), "OPTIONS", "/api/auth/me", "",
                            {{"Origin", origin},
                             {"Access-Control-Request-Method", "GET"},
                             {"Access-Control-Request-Headers", "authorization"}});
    };
    auto good = preflight("merid://app");
    EXPECT_EQ(good.status, 204);
    // The origin is named exactly because browsers reject a wildcard when credentials are allowed.
    EXPECT_EQ(good.header("access-control-allow-origin"), "merid://app");
    EXPECT_EQ(good.header("access-control-allow-credentials"), "true");
    auto evil = preflight("https://evil.example");
    EXPECT_EQ(evil.status, 403);
    EXPECT_EQ(evil.header("access-control-allow-origin"), "");
    // A foreign origin still gets its answer from a plain request; without the allow header the
    // browser keeps it from the page.
    auto plain =
        http_request(server.port(), "GET", "/api/health", "", {{"Origin", "https://evil.example"}});
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.header("access-control-allow-origin"), "");
    auto ours = http_request(server.port(), "GET", "/api/health", "", {{"Origin", "merid://app"}});
    EXPECT_EQ(ours.header("access-control-allow-origin"), "merid://app");
    fs::remove_all(ui);
}

TEST(RoutesHttp, OversizedBodiesAreRefusedAndTheServiceGoesOn) {
    ServerProcess server(false);
    // The 2 MiB body is not JSON either, so 413 shows that size is judged before the content.
    auto r = server.send("POST", "/api/auth/login", std::string(2 * 1024 * 1024, 'x'));
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(server.get("/api/health").status, 200);
}

}  // namespace
