/*
 * Runs a real HTTP listener on the loopback interface and checks what clients and the session
 * count see. Each listener is bound first, then run() occupies its own thread until stop() is
 * called and the thread is joined. One test throws from each kind of callback and expects the
 * session to be released and service to go on; the other sends streamed and buffered bodies
 * against their separate limits.
 */
#include "http/listener.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "http/body_source.hpp"
#include "support/http_client.hpp"

using namespace merid::server;

namespace {

// The three callbacks an exception can escape from; throwing_at arms exactly one of them per
// listener.
enum class Thrower { Handler, InlineHandler, CompletionLog };

struct Case {
    const char* name;
    Thrower where;
};

// Throws on the path "/boom" from the chosen place, and answers every other request.
http::Handlers throwing_at(Thrower where) {
    // Captured by value in each handler below, as is where, because the handlers outlive this
    // function.
    auto boom = [](const http::Request& q) { return q.path == "/boom"; };
    http::Handlers h;
    h.inline_handler = [=](http::Request& q, http::Response&) {
        if (where == Thrower::InlineHandler && boom(q)) throw std::runtime_error("inline");
        // Returning false leaves the request unanswered here, so it goes on to the main handler;
        // that is how "/fine" gets its 200.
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

// Polls every 10 milliseconds, since a session may end a little after the client has its answer.
// The 20 second limit turns a session that never ends into a failure instead of a hang.
bool sessions_drop_to_zero(const http::Listener& l) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (l.live_sessions() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// After the throw the count of live sessions must return to zero, and a further request must still
// be answered.
TEST(Listener, ASessionEndedByAnEscapingExceptionGivesUpItsPlaceAndOthersGoOn) {
    const Case cases[] = {
        {"worker handler", Thrower::Handler},
        {"inline handler", Thrower::InlineHandler},
        {"completion log", Thrower::CompletionLog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http::ListenerOptions o;
        // Port 0 lets the system pick a free port, which bound_port() reports after bind().
        o.port = 0;
        // With a single worker, an exception that took the worker down would leave nobody to
        // answer "/fine".
        o.worker_threads = 1;
        o.stream_threads = 1;
        http::Listener listener(o, throwing_at(c.where));
        listener.bind();
        std::thread serving([&] { listener.run(); });

        try {
            merid::test::http_request(listener.bound_port(), "GET", "/boom");
        } catch (const std::runtime_error&) {
            // The connection may end without an answer; only what it leaves behind matters.
        }
        EXPECT_TRUE(sessions_drop_to_zero(listener)) << listener.live_sessions() << " left";
        EXPECT_EQ(merid::test::http_request(listener.bound_port(), "GET", "/fine").status, 200);
        EXPECT_TRUE(sessions_drop_to_zero(listener)) << listener.live_sessions() << " left";

        // The order matters: run() occupies the thread until it is stopped, so joining first would
        // wait forever.
        listener.stop();
        serving.join();
    }
}

// A route that streams its body reads it in pieces as it arrives; one that leaves part of it
// unread still answers, and the connection is not reused; a fully read one keeps it alive.
TEST(Listener, StreamedBodiesArriveInPiecesWithinTheirLimit) {
    http::ListenerOptions o;
    o.port = 0;
    o.worker_threads = 2;
    o.stream_threads = 1;
    // Ordinary routes accept 64 bytes. POST paths beginning with "/stream" get 4 MiB instead;
    // nullopt from the next callback means the route is not streamed.
    o.body_limit_for = [](std::string_view) { return std::uint64_t{64}; };
    o.streamed_body_for = [](http::Method m, std::string_view path) {
        return m == http::Method::Post && path.rfind("/stream", 0) == 0
                   ? std::optional<std::uint64_t>(4 * 1024 * 1024)
                   : std::nullopt;
    };
    http::Handlers h;
    h.handler = [](http::Request& q) {
        // Without a body_source the body has already been collected in q.body, and its size is
        // reported under a different name so the two paths can be told apart.
        if (!q.body_source)
            return http::json_response(200, "{\"buffered\":" + std::to_string(q.body.size()) + "}");
        // At most 1000 bytes are taken at a time, so the 3 MiB body needs at least 3146 reads. A
        // read of 0 marks the end of the body.
        char piece[1000];
        std::size_t total = 0, reads = 0;
        for (std::size_t n; (n = q.body_source->read(piece, sizeof piece)) > 0;) {
            total += n;
            ++reads;
            // Stops after the first piece, leaving over 3 MB of the body unread.
            if (q.path == "/stream/partial") break;
        }
        return http::json_response(200, "{\"bytes\":" + std::to_string(total) +
                                            ",\"reads\":" + std::to_string(reads) + "}");
    };
    http::Listener listener(o, h);
    listener.bind();
    std::thread serving([&] { listener.run(); });
    const auto port = listener.bound_port();

    // 3 MiB fits under the streamed limit of 4 MiB, while the 5 MiB body below exceeds it and gets
    // 413. So do 100 bytes on "/buffered", against its limit of 64.
    const std::string big(3 * 1024 * 1024, 'b');
    auto whole = merid::test::http_request(port, "POST", "/stream/all", big);
    EXPECT_EQ(whole.status, 200);
    EXPECT_NE(whole.body.find("\"bytes\":" + std::to_string(big.size())), std::string::npos)
        << whole.body;
    EXPECT_EQ(whole.body.find("\"reads\":1}"), std::string::npos) << "read in pieces";
    EXPECT_EQ(
        merid::test::http_request(port, "POST", "/stream/all", std::string(5 << 20, 'x')).status,
        413);
    EXPECT_EQ(merid::test::http_request(port, "POST", "/buffered", std::string(100, 'x')).status,
              413)
        << "other routes keep their own limit";
    auto partial = merid::test::http_request(port, "POST", "/stream/partial", big);
    EXPECT_EQ(partial.status, 200);
    // Unread body bytes would otherwise be taken for the start of the next request, so the answer
    // announces that the connection will close.
    EXPECT_EQ(partial.header("connection"), "close");

    // Two requests on one connection: the streamed one read to its end leaves it usable.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Both requests go out in one send, so the server must stop reading the first body after
    // exactly 5 bytes for the second request line to be understood. The body follows without
    // waiting for the 100-continue reply, and "Connection: close" on the second request ends the
    // exchange.
    const std::string two =
        "POST /stream/all HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
        "Content-Length: 5\r\n\r\nhello"
        "POST /buffered HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 2\r\n\r\nhi";
    // MSG_NOSIGNAL turns a broken connection into an error return, where SIGPIPE would end the
    // whole test program.
    ASSERT_EQ(::send(fd, two.data(), two.size(), MSG_NOSIGNAL), static_cast<ssize_t>(two.size()));
    std::string answers;
    char buf[4096];
    // Reads until the server closes the connection. The answers are then searched rather than
    // compared whole, as headers and an interim reply may surround them.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answers.append(buf, n);
    ::close(fd);
    EXPECT_NE(answers.find("{\"bytes\":5,"), std::string::npos) << answers;
    EXPECT_NE(answers.find("{\"buffered\":2}"), std::string::npos) << answers;

    EXPECT_TRUE(sessions_drop_to_zero(listener));
    listener.stop();
    serving.join();
}

}  // namespace
