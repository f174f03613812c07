/*
 * Renders a message as headers and a plain-text body, then hands the same text either to a
 * sendmail program over a pipe or to a new file in the outbox folder. Both routes share one write
 * loop and report their outcome as a short status word rather than by throwing on I/O errors. Log
 * lines name the folder, file or program, not the recipient.
 */
#include "util/mail.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "util/crypto.hpp"

extern char** environ;

namespace merid::server::util {

namespace {

// Header values come from our own records, but an address or subject must never be able to
// start a new header line.
std::string header_safe(std::string v) {
    // Each line-break byte becomes one space, so "a\r\nBcc: b" stays a single header line with two
    // spaces in it.
    for (auto& ch : v) {
        if (ch == '\r' || ch == '\n') ch = ' ';
    }
    return v;
}

// A write may take only part of the data, above all on a pipe, so the loop goes on from the offset
// reached. A signal before any byte was taken means trying again, not failure.
bool write_all(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string Mailer::send(const MailMessage& m) const {
    std::string rendered = "To: " + header_safe(m.to) + "\r\nSubject: " + header_safe(m.subject) +
                           "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + m.body + "\r\n";
    return sendmail_ ? pipe_to_sendmail(rendered) : write_outbox(rendered);
}

std::string Mailer::write_outbox(const std::string& rendered) const {
    std::error_code ec;
    // The error code is not examined here; a folder that could not be made shows up as a failed
    // open below.
    std::filesystem::create_directories(outbox_, ec);
    ::chmod(outbox_.c_str(), 0700);
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    auto file = outbox_ / (std::to_string(stamp) + "-" + random_token(6) + ".eml");
    // O_EXCL makes an existing name an error instead of overwriting an earlier message. The random
    // part keeps messages of the same millisecond apart.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        spdlog::error("mail: cannot write to the outbox folder {}", outbox_.string());
        return "failed";
    }
    bool ok = write_all(fd, rendered);
    ::close(fd);
    if (!ok) return "failed";
    spdlog::info("mail: message written to the outbox ({})", file.filename().string());
    return "outbox";
}

std::string Mailer::pipe_to_sendmail(const std::string& rendered) const {
    int fds[2];
    // Close-on-exec keeps the child from inheriting the write end; holding it, the child would
    // never see the end of its own input. The copy made on standard input by dup2 does not carry
    // the flag and survives.
    if (::pipe2(fds, O_CLOEXEC) != 0) return "failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    std::string program = sendmail_->string();
    // With -t the recipients come from the To header; with -i a line holding a single dot does not
    // end the message.
    std::vector<char*> argv = {program.data(), const_cast<char*>("-t"), const_cast<char*>("-i"),
                               nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (rc != 0) {
        ::close(fds[1]);
        spdlog::error("mail: cannot start {}", program);
        return "failed";
    }
    bool ok = write_all(fds[1], rendered);
    ::close(fds[1]);
    int status = 0;
    // Must follow the close of the write end: the program reads until end of input, so waiting
    // earlier could block both processes. Waiting also reaps the child.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Success needs the whole message written and a normal exit with status 0; death by a signal
    // counts as failure.
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        spdlog::error("mail: {} refused a message", program);
        return "failed";
    }
    return "sent";
}

}  // namespace merid::server::util
