/*
 * Starts the server binary as a child process on a loopback port the system picks, learns that
 * port from a file in the data directory, and then talks to it over HTTP. The constructor builds
 * the arguments and the environment, launches the child and polls; once it returns, port_ is set
 * and the request helpers can be used. pid_ above zero means a child that has not been reaped.
 * wait() resets it to -1, so stop(), kill() and the destructor can follow one another without
 * signalling a process number that is no longer ours.
 */
#include "support/server_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace merid::test {

namespace fs = std::filesystem;

fs::path server_binary() {
    // An empty variable counts as unset and falls through to the path compiled in.
    if (const char* p = std::getenv("MERID_SERVER_BIN"); p && *p) return p;
    return MERID_SERVER_BIN_DEFAULT;
}

fs::path make_temp_dir(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs this writable buffer, and tmpl
    // holds the real name afterwards.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

ServerProcess::ServerProcess(bool seed, std::vector<std::string> extra_args, fs::path data_dir,
                             bool fixed_key, std::vector<std::string> extra_env) {
    // Only a directory made here is removed by the destructor. One passed in stays, so a second
    // server can be started on the same data.
    if (data_dir.empty()) {
        data_dir_ = make_temp_dir("merid-test");
        owns_dir_ = true;
    } else {
        data_dir_ = std::move(data_dir);
    }
    const fs::path port_file = data_dir_ / "port";
    // A reused directory may still hold the port file of an earlier run, and the polling loop
    // would take that old number for the new server's.
    fs::remove(port_file);
    std::vector<std::string> args = {server_binary().string(),
                                     "--data-dir",
                                     data_dir_.string(),
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--port-file",
                                     port_file.string(),
                                     "--log-level",
                                     "warn"};
    if (seed) {
        args.insert(args.end(), {"--seed", "demo", "--seed-cases", "6"});
    }
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the launch.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) {
        // rfind from position 0 matches a prefix only: "MERID_X=1" is dropped, "MY_MERID_X=1" is
        // kept.
        if (std::string_view(*e).rfind("MERID_", 0) != 0) {
            env_store.emplace_back(*e);
        }
    }
    // Added after the filter, so these MERID_* values do reach the server.
    if (fixed_key) env_store.push_back(std::string("MERID_JWT_SECRET=") + kTestJwtSecret);
    env_store.insert(env_store.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);

#ifdef __linux__
    // The server dies with the test process, so a crashed test cannot leave it holding the
    // test runner's output pipe open.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start " + args[0]);
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the test process died before prctl took effect, no death signal would come. The
        // changed parent id shows that case, and the child leaves by itself.
        if (::getppid() != parent) ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
#else
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
#endif
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG the result is 0 while the child runs and its pid once it has ended. That
        // call also reaps it, so pid_ is cleared before the throw.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the server exited during start-up");
        }
        std::ifstream in(port_file);
        int p = 0;
        // A missing, empty or non-numeric file fails the read, and the loop tries again 20 ms
        // later.
        if (in >> p && p > 0) {
            port_ = static_cast<std::uint16_t>(p);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the server did not start in time");
}

void ServerProcess::signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

int ServerProcess::wait() {
    // Nothing to wait for: never started, or already reaped.
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // A server ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ServerProcess::stop() {
    signal(SIGTERM);
    return wait();
}

void ServerProcess::kill() {
    signal(SIGKILL);
    wait();
}

ServerProcess::~ServerProcess() {
    stop();
    if (owns_dir_) {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(data_dir_, ec);
    }
}

std::vector<Credential> ServerProcess::credentials() const {
    std::vector<Credential> out;
    std::ifstream in(data_dir_ / "initial-credentials.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and # comments are skipped. The rest are split at two tabs into email,
        // password and role, the field order of Credential.
        if (line.empty() || line[0] == '#') continue;
        auto a = line.find('\t'), b = line.find('\t', a + 1);
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

Credential ServerProcess::user_with_role(const std::string& role) const {
    for (auto& c : credentials()) {
        // Accounts whose address starts with "new." are passed over even when the role fits.
        if (c.role == role && c.email.rfind("new.", 0) != 0) return c;
    }
    throw std::runtime_error("no demo user with role " + role);
}

HttpResult ServerProcess::get(const std::string& target, const std::string& token) const {
    std::map<std::string, std::string> h;
    if (!token.empty()) h["Authorization"] = "Bearer " + token;
    return http_request(port_, "GET", target, {}, h);
}

HttpResult ServerProcess::send(const std::string& method, const std::string& target,
                               const std::string& body, const std::string& token) const {
    std::map<std::string, std::string> h;
    if (!token.empty()) h["Authorization"] = "Bearer " + token;
    return http_request(port_, method, target, body, h);
}

std::string ServerProcess::login(const Credential& c) const {
    boost::json::object o;
    o["email"] = c.email;
    o["password"] = c.password;
    auto r = send("POST", "/api/auth/login", boost::json::serialize(o));
    EXPECT_EQ(r.status, 200) << r.body;
    // EXPECT_EQ records the failure but does not stop, so this return keeps an error body from
    // being parsed. With the empty token, get() and send() leave out the Authorization header.
    if (r.status != 200) return {};
    return std::string(boost::json::parse(r.body).at("access_token").as_string());
}

}  // namespace merid::test
