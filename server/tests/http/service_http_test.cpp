/*
 * Checks what a data directory keeps between runs of the service and who may use it. The restart
 * tests run two servers in turn on one directory and compare accounts, preferences, tokens and the
 * credentials file; the last test runs two at once and expects the second to refuse. The servers
 * share only the directory, so whatever the second one knows came from its files.
 */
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

// Reads the bytes as they are, line ends included; a file that cannot be opened gives an empty
// string.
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
    // The mask drops the file-type bits that st_mode also holds, leaving the permissions to
    // compare.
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
    // The second server never logs anyone in, so it can accept this token only with the signing
    // key kept in the directory.
    EXPECT_EQ(second.get("/api/auth/me", token).status, 200);
    fs::remove_all(dir);
}

}  // namespace

TEST(ServiceHttp, OneServicePerDataDirectoryAndItsFilesAreTheOwnersOnly) {
    auto dir = make_temp_dir("merid-lock");
    // A store left by an older build, readable by everyone.
    fs::create_directories(dir / "documents" / "ab");
    std::ofstream(dir / "documents" / "ab" / "old.bin") << "bytes";
    ::chmod((dir / "documents").c_str(), 0755);
    ::chmod((dir / "documents" / "ab" / "old.bin").c_str(), 0644);
    ServerProcess first(true, {}, dir);

    // Port 0 lets the system choose, so the refusal cannot come from a port in use. The timeout
    // ends a service that does start, which would otherwise block the read below, and 2>&1 is
    // needed because popen captures standard output only.
    const std::string cmd = "timeout 20 '" + server_binary().string() + "' --data-dir '" +
                            dir.string() + "' --listen 127.0.0.1:0 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[1024];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_NE(status, 0) << "a second service on the same data directory refuses to start";
    // The exit status is not enough: timeout also returns a non-zero one when it has to end the
    // command.
    EXPECT_NE(out.find("another service is already using the data directory"), std::string::npos)
        << out;
    EXPECT_EQ(first.get("/api/health").status, 200) << "the first one goes on";

    // This runs while the first service is up, since SQLite normally removes the -wal and -shm
    // files when the last connection closes.
    for (const auto* name : {"merid.sqlite3", "merid.sqlite3-wal", "merid.sqlite3-shm",
                             "initial-credentials.txt", "documents", "documents/ab/old.bin"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        // 077 selects the group and other bits: the 0644 set above gives 044 and would fail, 0600
        // gives 0.
        EXPECT_EQ(st.st_mode & 077, 0u) << name << " is open to others";
    }
    fs::remove_all(dir);
}
