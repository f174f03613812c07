/*
 * Runs a program given by absolute path and collects its output within a time and a size limit.
 * run_program spawns the child with both output streams on pipes, polls the pipes until they close
 * or a limit trips, then reaps the child and records how it ended. Limits are only flagged while
 * reading; the kill happens in the reaping loop. TempFile supplies the files such a program reads
 * or writes, and Fd closes the pipe ends on every return path.
 */
#include "pipeline/extract/spawn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "util/crypto.hpp"

extern char** environ;

namespace merid::server::pipeline::extract {

namespace {

constexpr std::size_t kErrKeep = 4096;

class Fd {
public:
    Fd() = default;
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes the descriptor held so far before taking the new one; called without an argument it
    // just closes, leaving -1 for "none".
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read, write;
    bool open() {
        int fds[2];
        // Close-on-exec keeps these descriptors out of other programs spawned at the same time; a
        // stray copy of a write end would hold back end-of-file. The dup2 copies at 1 and 2 do not
        // carry the flag, so the child keeps those.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read.reset(fds[0]);
        write.reset(fds[1]);
        return true;
    }
};

}  // namespace

TempFile::TempFile(std::string_view bytes, std::string_view suffix)
    : path_(std::filesystem::temp_directory_path() /
            ("merid-" + util::random_token(8) + std::string(suffix))) {
    // O_EXCL makes the open fail if the name already exists, even as a symbolic link, rather than
    // write into someone else's file.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot stage a file for a helper program");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop continues from `done`; an
        // interrupted call is simply repeated.
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot stage a file for a helper program");
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

TempFile::~TempFile() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove(path_, ec);
}

std::string TempFile::read() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SpawnResult run_program(const std::vector<std::string>& argv, const SpawnLimits& limits) {
    SpawnResult r;
    if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return r;
    Pipe out, err;
    if (!out.open() || !err.open()) return r;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so a kill reaches anything it started.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    // The child would otherwise inherit the calling thread's blocked signals, and could then
    // ignore a polite request to stop.
    posix_spawnattr_setsigmask(&attr, &none);

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent must drop its write ends, or the reads below would never see end-of-file after
    // the child exits.
    out.write.reset();
    err.write.reset();
    if (rc != 0) return r;
    r.started = true;

    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    bool out_open = true, err_open = true, killed = false;
    char buf[64 * 1024];
    while (out_open || err_open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timed_out = true;
            break;
        }
        // poll skips entries whose descriptor is -1, so a stream that has ended no longer wakes
        // the loop. The time left is the timeout, so a silent program cannot outlast the deadline
        // here.
        pollfd fds[2] = {{out_open ? out.read.get() : -1, POLLIN, 0},
                         {err_open ? err.read.get() : -1, POLLIN, 0}};
        const int n = ::poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (fds[0].revents) {
            const auto got = ::read(out.read.get(), buf, sizeof buf);
            if (got <= 0) {
                out_open = false;
            } else if (r.out.size() + static_cast<std::size_t>(got) > limits.output) {
                r.too_much = true;
                break;
            } else {
                r.out.append(buf, static_cast<std::size_t>(got));
            }
        }
        if (fds[1].revents) {
            const auto got = ::read(err.read.get(), buf, sizeof buf);
            if (got <= 0) {
                // Standard error past kErrKeep is still read and thrown away, because a full pipe
                // would block the child. With 4000 bytes held and 500 read, 96 are kept.
                err_open = false;
            } else if (r.err.size() < kErrKeep) {
                r.err.append(buf, std::min(static_cast<std::size_t>(got), kErrKeep - r.err.size()));
            }
        }
    }
    int status = 0;
    // A program can close its output and keep running, so until the deadline this checks every 10
    // ms without blocking. Once a limit has tripped, the whole process group is killed and the
    // wait may block, since SIGKILL cannot be caught.
    for (;;) {
        if (!killed && (r.timed_out || r.too_much)) {
            ::kill(-pid, SIGKILL);
            killed = true;
        }
        const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        if (done == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                r.timed_out = true;
            } else {
                ::usleep(10'000);
            }
        }
    }
    // A child that finished just before the kill still reports -1, so a run cut short by a limit
    // does not look like a success.
    if (!killed && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    return r;
}

}  // namespace merid::server::pipeline::extract
