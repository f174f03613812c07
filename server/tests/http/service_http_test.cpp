/*
 * Starts, stops and kills the service on data directories that outlive one process, and checks
 * what is kept: accounts, preferences, the signing key, the seed's credentials file and jobs cut
 * off midway. The tests own the directory and pass it to successive ServerProcess objects, whose
 * scopes end one process before the next begins, since a directory admits one service at a time.
 * Where HTTP shows too little, they open the SQLite file directly or capture the server's output.
 * The last test checks that exclusion itself, along with the file modes.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "store/database.hpp"
#include "support/jobs.hpp"
#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// Gives an empty string, not an error, when the file cannot be opened.
std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ServiceHttp, ARestartKeepsEverythingAndDoesNotSeedAgain) {
    auto dir = make_temp_dir("merid-restart");
    // Declared outside both scopes, because the second run is compared with what the first one
    // left.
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
        // Stopped by hand rather than by the destructor, so that the exit status can be checked.
        EXPECT_EQ(first.stop(), 0) << "a graceful stop on SIGTERM";
    }
    {
        ServerProcess second(true, {}, dir, false);
        // The second run asks for the seed again. A fresh seed would rewrite the file, so equal
        // text shows it was left alone.
        EXPECT_EQ(read_file(dir / "initial-credentials.txt"), credentials)
            << "seeding twice changes nothing";
        // The password was read during the first run, so this login works only if the account and
        // its password are unchanged.
        auto token = second.login(viewer);
        ASSERT_FALSE(token.empty());
        EXPECT_EQ(second.get("/api/me/prefs", token).body, prefs);
        EXPECT_EQ(json::parse(second.get("/api/auth/me", token).body).at("color"), "rose");
    }
    struct stat st {};
    ASSERT_EQ(::stat((dir / "jwt-signing.key").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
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
    // The token was issued by the first process and is used without a new login. It is accepted
    // only if this process checks with the same key, which it must therefore find in the
    // directory.
    ServerProcess second(false, {}, dir, false);
    EXPECT_EQ(second.get("/api/auth/me", token).status, 200);
    fs::remove_all(dir);
}

// Runs the server on `dir` until its output holds `needle` (or 60 seconds pass), stops it and
// returns what it wrote.
std::string output_until(const fs::path& dir, const std::vector<std::string>& extra,
                         const std::string& needle) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    std::vector<std::string> args = {server_binary().string(), "--data-dir", dir.string(),
                                     "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    // These pointers lead into the strings of args, which must not change from here until execv.
    // The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    // The child sends both output streams into the pipe and drops MERID_SEED, so the arguments
    // alone ask for a seed. If execv fails, _exit ends it without running the test program's own
    // exit handlers. The parent then closes its write end; otherwise it would never see the end of
    // the output.
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        ::dup2(pipe_fds[1], 2);
        ::close(pipe_fds[0]);
        ::unsetenv("MERID_SEED");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (out.find(needle) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const auto n = ::read(pipe_fds[0], buf, sizeof buf);
        // Zero means the server has exited and closed the pipe; what it wrote so far is still
        // returned.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(pipe_fds[0]);
    return out;
}

// Reads the database file directly. A count query yields one row even for an empty table, so the
// result of step() needs no check.
std::int64_t user_count(const fs::path& dir) {
    merid::server::store::Connection c(dir / "merid.sqlite3");
    auto st = c.prepare("SELECT count(*) FROM users");
    st.step();
    return st.get_int(0);
}

TEST(ServiceHttp, TheDemoPasswordsReachTheDiskBeforeTheirAccountsExist) {
    auto dir = make_temp_dir("merid-seed");
    // The file cannot be put in place: the seed fails before any account exists.
    fs::create_directories(dir / "initial-credentials.txt" / "in-the-way");
    // A non-empty directory stands where the credentials file belongs, so the seed cannot write it
    // and the server does not come up.
    EXPECT_THROW(ServerProcess(true, {"--job-workers", "0"}, dir), std::runtime_error);
    // The query needs the users table, so the schema exists by now and it is the accounts that are
    // absent.
    EXPECT_EQ(user_count(dir), 0) << "accounts whose passwords are written nowhere";
    fs::remove_all(dir / "initial-credentials.txt");

    // A file left by a seed that never committed is replaced by one whose passwords work.
    std::ofstream(dir / "initial-credentials.txt") << "# stale\nold@merid.example\tnope\tadmin\n";
    // The same directory is used again: the failed seed must not count as done.
    ServerProcess server(true, {"--job-workers", "0"}, dir);
    const auto creds = server.credentials();
    // A stale line kept in the file would make it longer than the table, and its login below would
    // fail.
    ASSERT_EQ(static_cast<std::int64_t>(creds.size()), user_count(dir));
    for (const auto& c : creds) EXPECT_FALSE(server.login(c).empty()) << c.email;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "initial-credentials.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // The finished file has no dot before its name, so this pattern matches temporary files but
    // not the file itself.
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find(".initial-credentials"), std::string::npos)
            << "a temporary file was left: " << entry.path();
    }
    fs::remove_all(dir);
}

TEST(ServiceHttp, AStoreWithUsersButNoCredentialsFileSaysHowToStartAfresh) {
    auto dir = make_temp_dir("merid-nocreds");
    { ServerProcess first(true, {"--job-workers", "0"}, dir); }
    fs::remove(dir / "initial-credentials.txt");
    // The "listening on" line serves as the end of startup; the warning must have been written
    // before it.
    const auto out = output_until(dir, {"--seed", "demo", "--job-workers", "0"}, "listening on");
    const auto line_at = out.find(" warning ");
    ASSERT_NE(line_at, std::string::npos) << out;
    // Cuts out the rest of that one line, so both checks below must be met by the same warning.
    const auto line = out.substr(line_at, out.find('\n', line_at) - line_at);
    EXPECT_NE(line.find((dir / "initial-credentials.txt").string() + " is missing"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("remove the data directory " + dir.string()), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(dir / "initial-credentials.txt")) << "nothing is made up";
    fs::remove_all(dir);
}

// The jobs running now, with their lease holder.
std::map<std::int64_t, std::string> running_jobs(merid::server::store::Connection& c) {
    std::map<std::int64_t, std::string> out;
    // A job without a lease holder has NULL there, which becomes an empty string.
    auto st = c.prepare("SELECT id, coalesce(lease_owner, '') FROM jobs WHERE state = 'running'");
    while (st.step()) out[st.get_int(0)] = st.get_text(1);
    return out;
}

TEST(ServiceHttp, AKilledServiceResumesItsRunningJobsAtOnceOnRestart) {
    auto dir = make_temp_dir("merid-kill");
    std::map<std::int64_t, std::string> interrupted;
    bool held_by_killed_worker = false;
    {
        // Leases long enough that only a restart that takes them over resumes the work in time.
        ServerProcess first(true, {"--job-lease-seconds", "3600"}, dir);
        merid::server::store::Connection c(dir / "merid.sqlite3");
        // Polls every 2 ms, up to 2000 times, to catch a job while it runs.
        for (int i = 0; i < 2000 && interrupted.empty(); ++i) {
            interrupted = running_jobs(c);
            if (interrupted.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A kill gives the service no chance to hand back its jobs, so their leases stay in the
        // table.
        first.kill();
        // The kill may land between two jobs; then one is left as a dying worker leaves it.
        interrupted = running_jobs(c);
        held_by_killed_worker = !interrupted.empty();
        if (interrupted.empty()) {
            // Copies what a worker does on taking a job: the attempt is counted at once and the
            // lease runs for an hour. Without the added attempt, the final count of 2 would not
            // hold.
            auto st = c.prepare(
                "UPDATE jobs SET state = 'running', attempts = attempts + 1, lease_owner = 'gone', "
                "lease_expires = ? WHERE id = (SELECT min(id) FROM jobs WHERE state = 'queued') "
                "RETURNING id, lease_owner");
            st.bind_all(merid::server::store::iso_from_now(3600));
            ASSERT_TRUE(st.step()) << "no work was left to interrupt";
            interrupted[st.get_int(0)] = st.get_text(1);
        }
    }
    ASSERT_FALSE(interrupted.empty());

    const auto restarted = std::chrono::steady_clock::now();
    ServerProcess second(false, {"--job-lease-seconds", "3600"}, dir);
    merid::server::store::Connection c(dir / "merid.sqlite3");
    // True once no interrupted job is queued or still held by its old owner. A job running under a
    // new owner passes, and so does one already complete; a vanished row does not.
    auto resumed = [&] {
        for (const auto& [id, dead_owner] : interrupted) {
            auto st = c.prepare("SELECT state, coalesce(lease_owner, '') FROM jobs WHERE id = ?");
            st.bind(1, id);
            if (!st.step()) return false;
            const auto state = st.get_text(0);
            if (state == "queued" || (state == "running" && st.get_text(1) == dead_owner)) {
                return false;
            }
        }
        return true;
    };
    // Five seconds is far below the 3600-second lease, so waiting for expiry cannot pass.
    while (!resumed() && std::chrono::steady_clock::now() - restarted < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Counted from before the process was started, so startup time is included.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count();
    ASSERT_TRUE(resumed()) << "the interrupted work still waits for its dead lease";
    std::printf("restart to the interrupted work running again: %.2f s (%s)\n", seconds,
                held_by_killed_worker ? "held by the killed worker" : "left as a dying one would");

    wait_for_jobs(second);
    for (const auto& [id, owner] : interrupted) {
        auto st = c.prepare("SELECT state, attempts FROM jobs WHERE id = ?");
        st.bind(1, id);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.get_text(0), "complete");
        EXPECT_EQ(st.get_int(1), 2) << "the interrupted attempt and the one that finished";
    }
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
    // Starting on this directory must tighten the modes of files that are already there.
    ServerProcess first(true, {}, dir);

    // timeout ends the second service if it does start, so the test cannot hang; 2>&1 brings its
    // error text into the pipe.
    const std::string cmd = "timeout 20 '" + server_binary().string() + "' --data-dir '" +
                            dir.string() + "' --listen 127.0.0.1:0 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[1024];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_NE(status, 0) << "a second service on the same data directory refuses to start";
    EXPECT_NE(out.find("another service is already using the data directory"), std::string::npos)
        << out;
    EXPECT_EQ(first.get("/api/health").status, 200) << "the first one goes on";

    // Checked while the first service runs, because SQLite normally removes the -wal and -shm
    // files when the last connection closes.
    for (const auto* name : {"merid.sqlite3", "merid.sqlite3-wal", "merid.sqlite3-shm",
                             "initial-credentials.txt", "documents", "documents/ab/old.bin"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        // 077 selects the bits of group and others: 0644 leaves 044 and fails, while 0600 and 0700
        // leave 0.
        EXPECT_EQ(st.st_mode & 077, 0u) << name << " is open to others";
    }
    fs::remove_all(dir);
}
