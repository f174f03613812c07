/*
 * Tests static file serving, the parsing of listen addresses and the content policy of the entry
 * document. The fixture lays out a small web root on disk, with one file beside the root and a
 * symlink inside it that points to that file. Requests go straight to StaticFiles::serve without a
 * socket. The address and policy tests are tables of inputs and need no fixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/config.hpp"
#include "http/content_policy.hpp"
#include "http/static_files.hpp"

using namespace merid::server;
namespace fs = std::filesystem;

namespace {

class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. Tests within one process share the path, so
        // whatever an earlier one left is removed first.
        base_ = fs::temp_directory_path() / ("merid-static-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        root_ = base_ / "dist";
        fs::create_directories(root_ / "assets");
        std::ofstream(root_ / "index.html") << "<!doctype html><title>entry</title>";
        std::ofstream(root_ / "assets" / "app-1a2b.js") << "console.log(1)";
        std::ofstream(root_ / "sw.js") << "self.skipWaiting()";
        std::ofstream(root_ / "registerSW.js") << "navigator.serviceWorker";
        // This file sits next to the root, not in it. Its text, "outside", is the marker that no
        // served body may contain.
        std::ofstream(base_ / "secret.txt") << "outside";
        fs::create_symlink(base_ / "secret.txt", root_ / "leak.txt");
    }
    void TearDown() override { fs::remove_all(base_); }

    // Each call builds a new handler over the root, so a change a test makes on disk is seen by
    // the next request.
    http::Response get(const std::string& path) {
        http::Request req;
        req.method = http::Method::Get;
        req.path = path;
        return http::StaticFiles(root_).serve(req);
    }
    // A response carries its bytes either in shared_body or in body; the shared one wins when it
    // is set.
    static std::string body(const http::Response& r) {
        return r.shared_body ? *r.shared_body : r.body;
    }

    fs::path base_, root_;
};

// In this table an unservable path that begins with /assets/ gives a JSON 404, while the other
// unservable paths give the entry document with status 200. The interface can then route addresses
// such as /cases/12 itself.
TEST_F(StaticFilesTest, ServesFilesAndFallsBackToTheEntryDocument) {
    struct Case {
        const char* path;
        int status;
        const char* type_prefix;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"/assets/app-1a2b.js", 200, "text/javascript", "console.log(1)"},
        {"/", 200, "text/html", "entry"},
        {"/cases/12", 200, "text/html", "entry"},
        {"/settings", 200, "text/html", "entry"},
        // A missing hashed asset is not the entry document: a stale client would run it.
        {"/assets/missing.js", 404, "application/json", "detail"},
        {"/../secret.txt", 200, "text/html", "entry"},
        {"/assets/../../secret.txt", 404, "application/json", "detail"},
        {"/leak.txt", 200, "text/html", "entry"},
    };
    for (const auto& c : cases) {
        auto r = get(c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        // rfind(prefix, 0) looks only at position 0, so this is a starts-with test that lets a
        // charset follow. A missing header becomes an empty string and fails.
        EXPECT_EQ(r.header("Content-Type").value_or("").rfind(c.type_prefix, 0), 0u) << c.path;
        EXPECT_NE(body(r).find(c.body), std::string::npos) << c.path;
        EXPECT_EQ(body(r).find("outside"), std::string::npos) << c.path;
    }
    // The age is 365 * 86400 = 31536000 seconds. Caching for a year works because the name carries
    // a hash: changed content arrives under another name.
    EXPECT_EQ(get("/assets/app-1a2b.js").header("Cache-Control"),
              "public, max-age=31536000, immutable");
    // The offline worker and its registration are looked up on every load: a new build is found.
    for (const char* path : {"/cases/12", "/sw.js", "/registerSW.js"}) {
        EXPECT_EQ(get(path).header("Cache-Control"), "no-cache") << path;
    }
    // The type shows that the worker script itself was served; the fallback page would be
    // text/html.
    EXPECT_EQ(get("/sw.js").header("Content-Type").value_or("").rfind("text/javascript", 0), 0u);
    for (const char* path : {"/cases/12", "/assets/app-1a2b.js"}) {
        EXPECT_EQ(get(path).header("X-Content-Type-Options"), "nosniff") << path;
        EXPECT_EQ(get(path).header("Referrer-Policy"), "no-referrer") << path;
    }
    EXPECT_NE(
        get("/cases/12").header("Content-Security-Policy").value_or("").find("frame-ancestors"),
        std::string::npos);
    // The policy belongs to documents, so the script's response must lack the header altogether:
    // the optional is empty.
    EXPECT_FALSE(get("/assets/app-1a2b.js").header("Content-Security-Policy"));
}

TEST_F(StaticFilesTest, ConditionalRequestsAndMissingInterface) {
    auto first = get("/assets/app-1a2b.js");
    http::Request again;
    again.method = http::Method::Get;
    again.path = "/assets/app-1a2b.js";
    // The tag from the first answer is sent back under a lower-case header name, the form in which
    // the handler looks it up.
    again.headers["if-none-match"] = *first.header("ETag");
    // A second handler answers here, so the tag must not depend on the instance that issued it.
    EXPECT_EQ(http::StaticFiles(root_).serve(again).status, 304);

    // Without the entry document the fallback has nothing to send, and a route that gave 200
    // before becomes a 404.
    fs::remove(root_ / "index.html");
    EXPECT_EQ(get("/cases").status, 404);
}

TEST(Config, ParsesListenAddresses) {
    const std::vector<std::tuple<std::string, std::string, int>> good = {
        {"127.0.0.1:8787", "127.0.0.1", 8787},
        {":9000", "127.0.0.1", 9000},
        {"[::1]:80", "::1", 80},
        {"0.0.0.0:0", "0.0.0.0", 0},
    };
    for (const auto& [text, host, port] : good) {
        std::string h;
        // Starting at 1 makes the port 0 case meaningful: the parser has to write the zero.
        std::uint16_t p = 1;
        app::parse_listen(text, h, p);
        EXPECT_EQ(h, host) << text;
        EXPECT_EQ(p, port) << text;
    }
    // 70000 is above 65535, the largest 16-bit port. Stored unchecked it would wrap to 70000 -
    // 65536 = 4464.
    for (std::string bad : {"8787", "host:", "host:x", "host:70000", "host:-1"}) {
        std::string h;
        std::uint16_t p = 0;
        EXPECT_THROW(app::parse_listen(bad, h, p), std::invalid_argument) << bad;
    }
}

TEST(ContentPolicy, AllowsExactlyTheDocumentsInlineScriptsAndNoFraming) {
    struct Case {
        const char* html;
        std::vector<std::string> digests;
    };
    // Only a closed script element without src yields a digest. The second page has two script
    // elements but one digest, and the upper-case tag is recognised as well.
    const std::vector<Case> cases = {
        {"<head><script>\n      var a = 1;\n    </script></head>",
         {"t+rg1RdB8s6U41muEfLbBRaygQ6L8Q/b54COPEr/TyY="}},
        {"<SCRIPT type=\"module\" src=\"/assets/core-1.js\"></SCRIPT><script></script>",
         {"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="}},
        {"<script src=/a.js></script><p>no inline script</p>", {}},
        {"<script>unterminated", {}},
    };
    for (const auto& c : cases) {
        // Browsers hash the exact text between the tags, whitespace included, so trimming a script
        // would give a digest that blocks it.
        EXPECT_EQ(http::inline_script_digests(c.html), c.digests) << c.html;
        const auto policy = http::entry_document_policy(c.html);
        for (const auto& d : c.digests) {
            EXPECT_NE(policy.find("'sha256-" + d + "'"), std::string::npos) << policy;
        }
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
        EXPECT_NE(policy.find("object-src 'none'"), std::string::npos);
        // Only the script-src directive is cut out, up to the next semicolon or the end, so
        // keywords in other directives do not matter. If the directive is missing, substr throws
        // and the test fails.
        const auto from = policy.find("script-src");
        const auto scripts = policy.substr(from, policy.find(';', from) - from);
        EXPECT_EQ(scripts.find("'unsafe-inline'"), std::string::npos) << scripts;
        EXPECT_EQ(scripts.find("'unsafe-eval'"), std::string::npos) << scripts;
    }
}

}  // namespace
