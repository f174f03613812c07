#pragma once
// Runs the real merid-server binary on a free loopback port with its own data directory.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/http_client.hpp"

namespace merid::test {

// The signing key the test servers use, so tests can mint tokens of their own.
inline constexpr const char* kTestJwtSecret = "test-signing-key-0123456789abcdef0123456789";

struct Credential {
    std::string email, password, role;
};

class ServerProcess {
public:
    // Starts the server; `seed` adds --seed demo (with a small portfolio for speed).
    // `fixed_key` passes the test signing key; without it the server makes its own key file.
    // The server sees none of the test's MERID_* variables, only `extra_env` ("NAME=value").
    explicit ServerProcess(bool seed = true, std::vector<std::string> extra_args = {},
                           std::filesystem::path data_dir = {}, bool fixed_key = true,
                           std::vector<std::string> extra_env = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // SIGTERM and wait; returns the exit status.
    int stop();
    // Sends `sig` and returns at once (SIGTERM starts the drain).
    void signal(int sig) const;
    // Waits for the process to end; returns its exit status, or 128 + the signal that ended it.
    int wait();
    // SIGKILL and wait: the process dies as in a crash.
    void kill();

    std::uint16_t port() const { return port_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    std::vector<Credential> credentials() const;
    Credential user_with_role(const std::string& role) const;

    HttpResult get(const std::string& target, const std::string& token = {}) const;
    HttpResult send(const std::string& method, const std::string& target, const std::string& body,
                    const std::string& token = {}) const;
    // Signs in and returns the access token (fails the test when sign-in fails).
    std::string login(const Credential& c) const;

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::filesystem::path data_dir_;
    bool owns_dir_ = false;
};

std::filesystem::path server_binary();
std::filesystem::path make_temp_dir(const std::string& prefix);

}  // namespace merid::test
