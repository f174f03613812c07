#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>

#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ServiceHttp, ARestartKeepsEverythingAndDoesNotSeedAgain) {
    auto dir = make_temp_dir("merid-restart");
    std::string credentials, prefs;
    Credential viewer;
    {
        ServerProcess first(true, {}, dir, false);
        viewer = first.user_with_role("viewer");
        auto token = first.login(viewer);
        prefs = R"({"theme":"dark"})";
        ASSERT_EQ(first.send("PUT", "/api/me/prefs", prefs, token).status, 200);
        ASSERT_EQ(first.send("PUT", "/api/auth/me/color", R"({"color":"rose"})", token).status,
                  200);
        credentials = read_file(dir / "initial-credentials.txt");
        EXPECT_EQ(first.stop(), 0) << "a graceful stop on SIGTERM";
    }
    {
        ServerProcess second(true, {}, dir, false);
        EXPECT_EQ(read_file(dir / "initial-credentials.txt"), credentials)
            << "seeding twice changes nothing";
        auto token = second.login(viewer);
        ASSERT_FALSE(token.empty());
        EXPECT_EQ(second.get("/api/me/prefs", token).body, prefs);
        EXPECT_EQ(json::parse(second.get("/api/auth/me", token).body).at("color"), "rose");
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir / "jwt-signing.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    fs::remove_all(dir);
}

TEST(ServiceHttp, TokensSurviveARestartWithTheGeneratedKey) {
    auto dir = make_temp_dir("merid-key");
    std::string token;
    {
        ServerProcess first(true, {}, dir, false);
        token = first.login(first.user_with_role("attorney"));
    }
    ServerProcess second(false, {}, dir, false);
    EXPECT_EQ(second.get("/api/auth/me", token).status, 200);
    fs::remove_all(dir);
}

}  // namespace
