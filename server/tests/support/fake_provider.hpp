#pragma once
// A chat-completions provider on loopback for tests: it records each request and answers with a
// streamed reply written from the passages it was sent, the way a model quoting its context
// would. No network beyond this machine is involved.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/json.hpp>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace merid::test {

class FakeProvider {
public:
    // Answer: a reply written from the passages; Prose: plain text where JSON was asked for.
    enum class Mode { Answer, RefuseKey, CutOff, Prose };

    struct Seen {
        std::string request_line;
        std::string authorization;
        boost::json::object body;
    };

    explicit FakeProvider(Mode mode = Mode::Answer) : mode_(mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeProvider() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1"; }
    void set_mode(Mode m) { mode_ = m; }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // The answer text written for a user message: quotes the first passage after its tag, then
    // cites a document it was never given.
    static std::string answer_for(const std::string& user_message) {
        if (user_message.find("Return JSON with the facts") != std::string::npos) {
            return facts_for(user_message);
        }
        const auto tag = user_message.find("\n[Doc #");
        if (tag == std::string::npos) return "The passages do not say.";
        const auto close = user_message.find(']', tag);
        const auto mention = user_message.substr(tag + 1, close - tag);
        const auto text_start = user_message.find('\n', close) + 1;
        const auto words = user_message.substr(text_start, 80);
        return "**In short:** the record says " + words.substr(0, words.rfind(' ')) + " " +
               mention + ".\n\n- Nothing else is shown [Doc #987654 ch.1 p.1].";
    }

    // The reply to a request for a document's facts: the first words of its first passage,
    // quoted exactly, and a fact whose quote no passage holds.
    static std::string facts_for(const std::string& user_message) {
        const auto tag = user_message.find("\n[P0]\n");
        if (tag == std::string::npos) return R"({"facts": []})";
        const auto start = tag + 6;
        auto text = user_message.substr(start, 40);
        text = text.substr(0, text.find('\n'));
        text = text.substr(0, text.rfind(' '));
        boost::json::object real{
            {"key", "accident.task"}, {"value", text}, {"quote", text}, {"passage", 0}};
        boost::json::object invented{{"key", "accident.height_feet"},
                                     {"value", "99"},
                                     {"quote", "fell 99 feet from the crane boom"},
                                     {"passage", 0}};
        boost::json::object reply{{"facts", boost::json::array{real, invented}}};
        return "Here are the facts:\n" + boost::json::serialize(reply);
    }

private:
    void serve() {
        while (!stopping_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            handle(c);
            ::close(c);
        }
    }
    static void send_all(int c, const std::string& s) {
        std::size_t off = 0;
        while (off < s.size()) {
            const auto n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += static_cast<std::size_t>(n);
        }
    }
    void handle(int c) {
        std::string in;
        char buf[8192];
        std::size_t header_end = std::string::npos;
        std::size_t length = 0;
        while (true) {
            const auto n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, static_cast<std::size_t>(n));
            if (header_end == std::string::npos &&
                (header_end = in.find("\r\n\r\n")) != std::string::npos) {
                auto lower = in.substr(0, header_end);
                for (auto& ch : lower)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                const auto cl = lower.find("content-length:");
                if (cl != std::string::npos) length = std::stoul(lower.substr(cl + 15));
            }
            if (header_end != std::string::npos && in.size() >= header_end + 4 + length) break;
        }
        Seen s;
        s.request_line = in.substr(0, in.find("\r\n"));
        const auto head = in.substr(0, header_end);
        if (auto a = head.find("Authorization: "); a != std::string::npos) {
            s.authorization = head.substr(a + 15, head.find("\r\n", a) - a - 15);
        }
        s.body = boost::json::parse(in.substr(header_end + 4, length)).as_object();
        std::string user;
        for (const auto& m : s.body.at("messages").as_array()) {
            if (m.at("role").as_string() == "user") user = std::string(m.at("content").as_string());
        }
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(s);
        }
        if (mode_ == Mode::RefuseKey) {
            const std::string body =
                R"({"error":{"message":"Incorrect API key provided: sk-te****7890"}})";
            send_all(
                c,
                "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            return;
        }
        send_all(c,
                 "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
        const auto text = mode_ == Mode::Prose
                              ? std::string("The document states the facts plainly.")
                              : answer_for(user);
        std::vector<std::string> pieces;
        for (std::size_t i = 0; i < text.size(); i += 9) pieces.push_back(text.substr(i, 9));
        if (mode_ == Mode::CutOff) pieces.resize(2);
        for (const auto& p : pieces) {
            boost::json::object delta;
            delta["content"] = p;
            boost::json::object choice;
            choice["delta"] = std::move(delta);
            boost::json::object chunk;
            chunk["choices"] = boost::json::array{choice};
            const auto line = "data: " + boost::json::serialize(chunk) + "\n\n";
            // Lines split across writes, as a network may deliver them.
            send_all(c, line.substr(0, line.size() / 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            send_all(c, line.substr(line.size() / 2));
        }
        if (mode_ == Mode::Answer || mode_ == Mode::Prose) send_all(c, "data: [DONE]\n\n");
    }

    std::atomic<Mode> mode_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

}  // namespace merid::test
