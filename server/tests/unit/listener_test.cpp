/*
 * Runs a real listener on a local port and checks that an exception escaping from a callback ends
 * only its own session. For each place that can throw, it sends one failing request, waits until
 * no session is counted as live, and then expects an ordinary request to succeed.
 */
#include "http/listener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/http_client.hpp"

using namespace merid::server;

namespace {

enum class Thrower { Handler, InlineHandler, CompletionLog };

struct Case {
    const char* name;
    Thrower where;
};

// Throws on the path "/boom" from the chosen place, and answers every other request.
http::Handlers throwing_at(Thrower where) {
    // The lambdas copy this one and the chosen place, because they are called long after this
    // function has returned.
    auto boom = [](const http::Request& q) { return q.path == "/boom"; };
    http::Handlers h;
    h.inline_handler = [=](http::Request& q, http::Response&) {
        if (where == Thrower::InlineHandler && boom(q)) throw std::runtime_error("inline");
        // False means the request was not answered here and goes on to the ordinary handler.
        return false;
    };
    h.handler = [=](http::Request& q) {
        if (where == Thrower::Handler && boom(q)) throw std::runtime_error("handler");
        return http::json_response(200, "{}");
    };
    h.on_complete = [=](const http::Request& q, const http::Response&, double) {
        if (where == Thrower::CompletionLog && boom(q)) throw std::runtime_error("log");
    };
    return h;
}

// Sessions end on the listener's threads shortly after the client has its answer, so the count is
// polled. It gives up after 20 seconds, so a leaked session fails the test instead of hanging it.
bool sessions_drop_to_zero(const http::Listener& l) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (l.live_sessions() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(Listener, ASessionEndedByAnEscapingExceptionGivesUpItsPlaceAndOthersGoOn) {
    const Case cases[] = {
        {"worker handler", Thrower::Handler},
        {"inline handler", Thrower::InlineHandler},
        {"completion log", Thrower::CompletionLog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http::ListenerOptions o;
        // Port 0 lets the system pick a free port, which bound_port() reports once bind() has run.
        o.port = 0;
        // With a single worker, an exception that took the thread down would leave none to answer
        // "/fine".
        o.worker_threads = 1;
        o.stream_threads = 1;
        http::Listener listener(o, throwing_at(c.where));
        listener.bind();
        // run() occupies its thread until stop() is called, so the requests are sent from this
        // one.
        std::thread serving([&] { listener.run(); });

        try {
            merid::test::http_request(listener.bound_port(), "GET", "/boom");
        } catch (const std::runtime_error&) {
            // The connection may end without an answer; only what it leaves behind matters.
        }
        EXPECT_TRUE(sessions_drop_to_zero(listener)) << listener.live_sessions() << " left";
        EXPECT_EQ(merid::test::http_request(listener.bound_port(), "GET", "/fine").status, 200);
        EXPECT_TRUE(sessions_drop_to_zero(listener)) << listener.live_sessions() << " left";

        // Stop must come before join, or join would wait forever; and the thread must be joined
        // before it is destroyed, or the program terminates.
        listener.stop();
        serving.join();
    }
}

}  // namespace
