#pragma once
// A chat-completions provider on loopback for tests: it records each request and answers with a
// streamed reply written from the passages it was sent, the way a model quoting its context
// would. No network beyond this machine is involved.

#include <atomic>
#include <boost/json.hpp>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.hpp"

namespace merid::test {

class FakeProvider {
public:
    // Answer: a reply written from the passages; Prose: plain text where JSON was asked for.
    enum class Mode { Answer, RefuseKey, CutOff, Prose };

    // `authorization` holds the header value without its name, and stays empty when the request
    // carried none.
    struct Seen {
        std::string request_line;
        std::string authorization;
        boost::json::object body;
    };

    explicit FakeProvider(Mode mode = Mode::Answer) : mode_(mode) {}
    std::string base_url() const { return server_.origin() + "/v1"; }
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
    static void send_all(int c, const std::string& s) { LoopbackHttp::send_all(c, s); }
    void handle(int c, const LoopbackRequest& r) {
        Seen s;
        s.request_line = r.line;
        s.authorization = r.header("Authorization");
        s.body = boost::json::parse(r.body).as_object();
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
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    // Last: stops (and waits for the answer in progress) before the state above goes.
    LoopbackHttp server_{[this](int c, const LoopbackRequest& r) { handle(c, r); }};
};

}  // namespace merid::test
