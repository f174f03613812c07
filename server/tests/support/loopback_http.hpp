#pragma once
// The HTTP/1.1 listener under the tests' fakes of outside systems (model providers, Google
// Drive, the court docket provider): 127.0.0.1 on a free port, one request per connection, the
// request read whole (head and a Content-Length body) and handed to the fake, which answers on
// the socket as the real service would, faults included. No network beyond this machine.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace merid::test {

struct LoopbackRequest {
    std::string line;  // "GET /path?q HTTP/1.1"
    std::string method, target;
    std::string head;  // the request line and headers, without the blank line
    std::string body;

    // A header's value ("" when absent), its name matched without regard to case.
    std::string header(std::string_view name) const {
        std::size_t at = head.find("\r\n");
        while (at != std::string::npos && at + 2 < head.size()) {
            const auto start = at + 2;
            const auto end = head.find("\r\n", start);
            const auto field = std::string_view(head).substr(
                start, (end == std::string::npos ? head.size() : end) - start);
            const auto colon = field.find(':');
            if (colon == name.size() && same_letters(field.substr(0, colon), name)) {
                auto value = field.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
                return std::string(value);
            }
            at = end;
        }
        return {};
    }

private:
    static bool same_letters(std::string_view a, std::string_view b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        }
        return true;
    }
};

class LoopbackHttp {
public:
    using Handler = std::function<void(int connection, const LoopbackRequest&)>;
    // OneAtATime answers in order; EachOnItsOwnThread lets a stalled answer leave the next
    // connection (a restarted service's) free.
    enum class Connections { OneAtATime, EachOnItsOwnThread };

    explicit LoopbackHttp(Handler handler, Connections mode = Connections::OneAtATime)
        : handler_(std::move(handler)), mode_(mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Stops accepting and waits for the answers in progress (a stalled one watches stopping()).
    ~LoopbackHttp() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
        for (auto& t : workers_) t.join();
    }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    std::uint16_t port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool stopping() const { return stopping_; }

    static void send_all(int c, std::string_view s) {
        std::size_t off = 0;
        while (off < s.size()) {
            const auto n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }
    // A whole answer; `extra` holds further header lines, each ending in CRLF.
    static void reply(int c, int status, std::string_view body,
                      std::string_view type = "application/json", std::string_view extra = {}) {
        std::string out = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: ";
        out.append(type);
        out += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        out.append(extra);
        out += "Connection: close\r\n\r\n";
        out.append(body);
        send_all(c, out);
    }

private:
    void serve() {
        while (!stopping_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            if (mode_ == Connections::OneAtATime) {
                answer(c);
                continue;
            }
            std::lock_guard lock(workers_mutex_);
            workers_.emplace_back([this, c] { answer(c); });
        }
    }
    void answer(int c) {
        LoopbackRequest r;
        if (read_request(c, r)) handler_(c, r);
        ::close(c);
    }
    static bool read_request(int c, LoopbackRequest& r) {
        std::string in;
        char buf[8192];
        std::size_t header_end = std::string::npos, length = 0;
        while (true) {
            const auto n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            in.append(buf, static_cast<std::size_t>(n));
            if (header_end == std::string::npos &&
                (header_end = in.find("\r\n\r\n")) != std::string::npos) {
                r.head = in.substr(0, header_end);
                if (const auto cl = r.header("Content-Length"); !cl.empty())
                    length = std::stoul(cl);
            }
            if (header_end != std::string::npos && in.size() >= header_end + 4 + length) break;
        }
        r.line = in.substr(0, in.find("\r\n"));
        const auto sp1 = r.line.find(' '), sp2 = r.line.rfind(' ');
        r.method = r.line.substr(0, sp1);
        r.target = r.line.substr(sp1 + 1, sp2 - sp1 - 1);
        r.body = in.substr(header_end + 4, length);
        return true;
    }

    Handler handler_;
    Connections mode_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex workers_mutex_;
    std::vector<std::thread> workers_;
};

}  // namespace merid::test
