#pragma once
// The HTTP/1.1 listener: keep-alive, body limits, time-outs, chunked streaming bodies and a
// graceful drain on SIGINT/SIGTERM. It knows nothing of routes; it hands each request to the
// application's handler.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http/message.hpp"

namespace merid::server::http {

struct ListenerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8787;
    unsigned io_threads = 1;
    unsigned worker_threads = 4;  // handlers run here, off the network threads
    unsigned stream_threads = 8;  // producers of streamed bodies
    std::function<std::uint64_t(std::string_view target)> body_limit_for;
    // The body limit of a route that reads its body as it arrives (Request::body_source), or
    // nothing for a route that receives its body whole. Such a body is not bound by
    // request_timeout: each read waits at most body_read_timeout.
    std::function<std::optional<std::uint64_t>(Method, std::string_view path)> streamed_body_for;
    std::chrono::seconds body_read_timeout{30};
    std::chrono::seconds idle_timeout{30};
    std::chrono::seconds request_timeout{60};
    std::chrono::seconds write_timeout{60};
    std::chrono::seconds drain_timeout{10};
};

struct Handlers {
    // Answered on a network thread: must be quick and never block (static files, preflights).
    // Returns false when the request is not its business.
    std::function<bool(Request&, Response&)> inline_handler;
    // Answered on a worker thread (store access, hashing …).
    std::function<Response(Request&)> handler;
    // One line per request, after it has been answered.
    std::function<void(const Request&, const Response&, double millis)> on_complete;
};

class Listener {
public:
    Listener(ListenerOptions options, Handlers handlers);
    ~Listener();

    // Binds; throws std::runtime_error with a readable message when it cannot.
    void bind();
    std::uint16_t bound_port() const;
    // Serves until SIGINT/SIGTERM or stop(), then drains and returns.
    void run();
    void stop();
    // Connections being served now (tests watch it return to zero).
    int live_sessions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace merid::server::http
