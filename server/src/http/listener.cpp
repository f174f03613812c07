#include "http/listener.hpp"

#include <spdlog/spdlog.h>
#include <boost/asio.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "http/body_source.hpp"
#include "http/framing.hpp"
#include "http/uri.hpp"

namespace merid::server::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using Channel = net::experimental::concurrent_channel<void(boost::system::error_code, std::string)>;

namespace {

// Makes an awaited operation return its error code as a value instead of throwing, so the code
// after each use has to check it.
constexpr auto kToken = net::as_tuple(net::use_awaitable);

// Shared between a streaming session and its producer thread.
struct StreamState {
    // Up to 64 chunks wait in the channel. Beyond that the producer's send blocks, so a slow
    // client slows the producer instead of filling memory.
    explicit StreamState(net::any_io_executor ex) : channel(ex, 64) {}
    Channel channel;
    // Atomic because the producer thread reads it while the session or a drain clears it.
    std::atomic<bool> connected{true};
};

// How far a drain has gone, as the producers of streamed bodies see it.
struct DrainStage {
    std::atomic<bool> streams_must_end{false};  // the drain time is nearly over
    std::atomic<bool> cut_off{false};           // it is over: nobody reads the streams any more
};

// Hands a chunk (or, with an error code, the end) to the session; false once the session has
// closed the stream or the drain has cut it off.
bool deliver(StreamState& state, const DrainStage& drain, boost::system::error_code ec,
             std::string chunk) {
    auto sent = state.channel.async_send(ec, std::move(chunk), net::use_future);
    while (sent.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (drain.cut_off) return false;
    }
    try {
        sent.get();
        return true;
    } catch (...) {
        return false;
    }
}

class ChannelSink : public BodySink {
public:
    ChannelSink(std::shared_ptr<StreamState> s, const DrainStage& drain)
        : state_(std::move(s)), drain_(drain) {}
    bool write(std::string chunk) override {
        if (!client_connected() || chunk.empty()) return client_connected();
        if (!deliver(*state_, drain_, {}, std::move(chunk))) state_->connected = false;
        return state_->connected;
    }
    bool client_connected() const override { return state_->connected && !drain_.cut_off; }
    bool service_stopping() const override { return drain_.streams_must_end; }

private:
    std::shared_ptr<StreamState> state_;
    const DrainStage& drain_;
};

// The completion of a detached session: an exception that escaped it is logged (its message
// only), never rethrown into the network thread.
void log_escaped_exception(std::exception_ptr e) {
    // A null pointer is how co_spawn reports a normal end.
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        spdlog::error("a connection ended on an unexpected error: {}", x.what());
    } catch (...) {
        spdlog::error("a connection ended on an unexpected error of unknown kind");
    }
}

Request to_request_head(const bhttp::request_header<>& msg, const std::string& remote) {
    Request r;
    r.method =
        parse_method(std::string_view(msg.method_string().data(), msg.method_string().size()));
    r.target = std::string(msg.target());
    for (const auto& f : msg) {
        std::string name(f.name_string());
        for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        auto [it, inserted] = r.headers.emplace(name, std::string(f.value()));
        if (!inserted) it->second += ", " + std::string(f.value());
    }
    r.remote_address = remote;
    return r;
}

Request to_request(const bhttp::request<bhttp::string_body>& msg, const std::string& remote) {
    Request r = to_request_head(msg, remote);
    r.body = msg.body();
    return r;
}

using Strand = net::strand<net::io_context::executor_type>;
using ReadOutcome = std::pair<boost::system::error_code, std::size_t>;

// The body of a streamed route, read from the connection one piece at a time on the session's
// strand while the handler waits on its worker thread. Each read has its own time-out.
class SocketBodySource : public BodySource {
public:
    SocketBodySource(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                     bhttp::request_parser<bhttp::buffer_body>& parser, Strand strand,
                     const net::io_context& ioc, std::chrono::seconds timeout)
        : stream_(stream),
          buffer_(buffer),
          parser_(parser),
          strand_(std::move(strand)),
          ioc_(ioc),
          timeout_(timeout) {
        const auto& head = parser_.get();
        send_continue_ =
            head.version() >= 11 && beast::iequals(head[bhttp::field::expect], "100-continue");
    }

    std::size_t read(char* into, std::size_t capacity) override {
        if (failure_) throw *failure_;
        while (!parser_.is_done()) {
            auto done = net::co_spawn(strand_, read_piece(into, capacity), net::use_future);
            while (done.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
                if (ioc_.stopped()) fail(ApiError{503, "The service is shutting down."});
            }
            const auto [ec, n] = done.get();
            if (ec == bhttp::error::body_limit) {
                fail(ApiError{413, "The request body is too large."});
            } else if (ec == beast::error::timeout) {
                fail(ApiError{408, "The request body stopped arriving."});
            } else if (ec) {
                fail(ApiError{400, "The request body ended before it was complete."});
            }
            if (n > 0) return n;
        }
        return 0;
    }

private:
    [[noreturn]] void fail(ApiError e) {
        failure_ = e;
        throw e;
    }

    net::awaitable<ReadOutcome> read_piece(char* into, std::size_t capacity) {
        if (send_continue_) {
            send_continue_ = false;
            bhttp::response<bhttp::empty_body> go_on{bhttp::status::continue_,
                                                     parser_.get().version()};
            stream_.expires_after(timeout_);
            auto [wec, wn] = co_await bhttp::async_write(stream_, go_on, kToken);
            if (wec) co_return ReadOutcome{wec, 0};
        }
        auto& body = parser_.get().body();
        body.data = into;
        body.size = capacity;
        body.more = true;
        stream_.expires_after(timeout_);
        // Beast reads at most 64 KiB from the socket per call. What has already arrived goes
        // into the same piece, so a fast sender costs one hand-over to the handler's thread per
        // piece rather than one per socket read; a slow one gets what there is at once.
        boost::system::error_code ec;
        do {
            auto [rec, n] = co_await bhttp::async_read_some(stream_, buffer_, parser_, kToken);
            ec = rec == bhttp::error::need_buffer ? boost::system::error_code{} : rec;
        } while (!ec && !parser_.is_done() && body.size > 0 && arrived() > 0);
        co_return ReadOutcome{ec, capacity - body.size};
    }

    // Bytes received by the system and not yet read.
    std::size_t arrived() {
        boost::system::error_code ec;
        const auto n = stream_.socket().available(ec);
        return ec ? 0 : n;
    }

    beast::tcp_stream& stream_;
    beast::flat_buffer& buffer_;
    bhttp::request_parser<bhttp::buffer_body>& parser_;
    Strand strand_;
    const net::io_context& ioc_;
    std::chrono::seconds timeout_;
    bool send_continue_ = false;
    std::optional<ApiError> failure_;
};

HeadSoFar head_so_far(const bhttp::request_parser<bhttp::string_body>& parser) {
    const auto& msg = parser.get();
    return {!msg.target().empty(), msg.find(bhttp::field::content_length) != msg.end(),
            msg.find(bhttp::field::transfer_encoding) != msg.end(),
            parser.is_header_done() && parser.chunked()};
}

}  // namespace

struct Listener::Impl {
    struct SessionEntry {
        net::strand<net::io_context::executor_type> strand;
        beast::tcp_stream* stream;
        std::atomic<bool>* idle;
    };

    ListenerOptions options;
    Handlers handlers;
    // The live sessions. Declared before the io_context: sessions still open when it is
    // destroyed give up their entries as it destroys them.
    std::mutex registry_mutex;
    std::map<std::uint64_t, SessionEntry> registry;
    std::uint64_t next_session_id = 0;
    std::atomic<int> sessions{0};
    net::io_context ioc;
    tcp::acceptor acceptor{ioc};
    net::thread_pool workers;
    net::thread_pool streamers;
    net::signal_set signals{ioc, SIGINT, SIGTERM};
    std::atomic<bool> draining{false};
    DrainStage drain_stage;

    // A session's place in the registry and the count, held for as long as the session runs and
    // given up however it ends. A session declares its slot after the locals the entry points
    // to, so the entry is gone before they are.
    class SessionSlot {
    public:
        SessionSlot(Impl& impl, SessionEntry entry) : impl_(impl) {
            std::lock_guard lock(impl_.registry_mutex);
            id_ = impl_.next_session_id++;
            impl_.registry.emplace(id_, entry);
            ++impl_.sessions;
        }
        ~SessionSlot() {
            {
                // The lock is released and the entry gone before the count drops, because a count
                // of zero lets wait_for_drain stop the io_context.
                std::lock_guard lock(impl_.registry_mutex);
                impl_.registry.erase(id_);
            }
            --impl_.sessions;
        }
        SessionSlot(const SessionSlot&) = delete;
        SessionSlot& operator=(const SessionSlot&) = delete;

    private:
        Impl& impl_;
        std::uint64_t id_ = 0;
    };

    // The pools read their sizes from the options member, as the parameter has been moved from by
    // then. This depends on options being declared before them.
    Impl(ListenerOptions o, Handlers h)
        : options(std::move(o)),
          handlers(std::move(h)),
          workers(options.worker_threads),
          streamers(options.stream_threads) {}

    net::awaitable<void> accept_loop();
    net::awaitable<void> session(tcp::socket socket,
                                 net::strand<net::io_context::executor_type> strand);
    std::optional<std::uint64_t> streamed_limit(const bhttp::request_header<>& head) const;
    net::awaitable<bool> serve_streamed(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                                        bhttp::request_parser<bhttp::string_body>& head_parser,
                                        std::uint64_t limit, const std::string& remote,
                                        Strand strand, bool& linger);
    net::awaitable<bool> write_response(beast::tcp_stream& stream, const Request& req,
                                        Response& res, bool keep_alive, unsigned version);
    void quiet_session(std::uint64_t id);
    void begin_drain();
    net::awaitable<void> wait_for_drain();
};

net::awaitable<void> Listener::Impl::accept_loop() {
    for (;;) {
        // Accepting onto the strand binds the new socket to it, so a session's steps run one at a
        // time even though several threads run the io_context.
        auto strand = net::make_strand(ioc);
        auto [ec, socket] = co_await acceptor.async_accept(strand, kToken);
        if (ec) {
            // Closing the acceptor in begin_drain ends the loop here; another accept error costs
            // only that one attempt.
            if (ec == net::error::operation_aborted || draining) co_return;
            spdlog::warn("accept failed: {}", ec.message());
            continue;
        }
        net::co_spawn(strand, session(std::move(socket), strand), log_escaped_exception);
    }
}

net::awaitable<bool> Listener::Impl::write_response(beast::tcp_stream& stream, const Request& req,
                                                    Response& res, bool keep_alive,
                                                    unsigned version) {
    auto fill_headers = [&](auto& msg) {
        msg.version(version);
        msg.result(static_cast<unsigned>(res.status));
        msg.set(bhttp::field::server, "merid");
        for (const auto& [k, v] : res.headers) msg.set(k, v);
        msg.keep_alive(keep_alive);
    };

    if (res.stream) {
        bhttp::response<bhttp::empty_body> head;
        fill_headers(head);
        head.chunked(true);
        head.set(bhttp::field::cache_control, "no-cache");
        head.set("X-Accel-Buffering", "no");
        bhttp::response_serializer<bhttp::empty_body> sr(head);
        stream.expires_after(options.write_timeout);
        auto [ec, n] = co_await bhttp::async_write_header(stream, sr, kToken);
        if (ec) co_return false;

        auto state = std::make_shared<StreamState>(stream.get_executor());
        net::post(streamers, [this, state, producer = std::move(res.stream)]() mutable {
            ChannelSink sink(state, drain_stage);
            try {
                producer(sink);
            } catch (const std::exception& e) {
                spdlog::error("stream producer failed: {}", e.what());
            }
            // The end travels in band, behind the last chunk: closing the channel here would
            // discard chunks the session has not received yet. The session closes it.
            deliver(*state, drain_stage, net::error::eof, std::string());
        });
        bool ok = true;
        for (;;) {
            auto [rec, chunk] = co_await state->channel.async_receive(kToken);
            if (rec) break;  // end of the stream (or the channel closed)
            stream.expires_after(options.write_timeout);
            auto [wec, wn] =
                co_await net::async_write(stream, bhttp::make_chunk(net::buffer(chunk)), kToken);
            if (wec) {
                ok = false;
                break;
            }
        }
        state->connected = false;
        state->channel.close();
        if (!ok) co_return false;
        stream.expires_after(options.write_timeout);
        auto [lec, ln] = co_await net::async_write(stream, bhttp::make_chunk_last(), kToken);
        co_return !lec;
    }

    const std::string& payload = res.shared_body ? *res.shared_body : res.body;
    stream.expires_after(options.write_timeout);
    if (req.method == Method::Head || res.status == 204 || res.status == 304) {
        bhttp::response<bhttp::empty_body> msg;
        fill_headers(msg);
        if (res.status != 204 && res.status != 304) msg.content_length(payload.size());
        auto [ec, n] = co_await bhttp::async_write(stream, msg, kToken);
        co_return !ec;
    }
    bhttp::response<bhttp::span_body<const char>> msg;
    fill_headers(msg);
    msg.body() = bhttp::span_body<const char>::value_type(payload.data(), payload.size());
    msg.prepare_payload();
    auto [ec, n] = co_await bhttp::async_write(stream, msg, kToken);
    co_return !ec;
}

std::optional<std::uint64_t> Listener::Impl::streamed_limit(
    const bhttp::request_header<>& head) const {
    if (!options.streamed_body_for) return std::nullopt;
    std::string path;
    std::multimap<std::string, std::string> query;
    if (!parse_target(std::string(head.target()), path, query)) return std::nullopt;
    const auto method = head.method_string();
    return options.streamed_body_for(parse_method(std::string_view(method.data(), method.size())),
                                     path);
}

// One request of a route that reads its body as it arrives. Returns whether the connection
// may serve another request: not when the handler left part of the body unread.
net::awaitable<bool> Listener::Impl::serve_streamed(
    beast::tcp_stream& stream, beast::flat_buffer& buffer,
    bhttp::request_parser<bhttp::string_body>& head_parser, std::uint64_t limit,
    const std::string& remote, Strand strand, bool& linger) {
    bhttp::request_parser<bhttp::buffer_body> parser(std::move(head_parser));
    parser.body_limit(limit);
    const auto started = Clock::now();
    const unsigned version = parser.get().version();
    Request req = to_request_head(parser.get(), remote);
    parse_target(req.target, req.path, req.query);
    bool keep_alive = parser.get().keep_alive() && !draining;
    Response res;
    if (auto declared = parser.content_length(); declared && *declared > limit) {
        res = error_response(413, "The request body is too large.");
    } else if (!(handlers.inline_handler && handlers.inline_handler(req, res))) {
        // Beast reads as much as the buffer has room for: room for large pieces.
        buffer.reserve(256 * 1024);
        SocketBodySource source(stream, buffer, parser, strand, ioc, options.body_read_timeout);
        req.body_source = &source;
        res = co_await net::co_spawn(
            workers, [&]() -> net::awaitable<Response> { co_return handlers.handler(req); },
            net::use_awaitable);
        req.body_source = nullptr;
    }
    if (!parser.is_done()) {
        keep_alive = false;
        linger = true;
    }
    if (res.stream) keep_alive = false;
    const bool ok = co_await write_response(stream, req, res, keep_alive, version);
    if (handlers.on_complete) {
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        handlers.on_complete(req, res, ms);
    }
    co_return ok&& keep_alive;
}

net::awaitable<void> Listener::Impl::session(tcp::socket socket,
                                             net::strand<net::io_context::executor_type> strand) {
    beast::tcp_stream stream(std::move(socket));
    std::string remote;
    {
        boost::system::error_code ec;
        auto ep = stream.socket().remote_endpoint(ec);
        if (!ec) remote = ep.address().to_string();
    }
    std::atomic<bool> idle{true};
    SessionSlot slot(*this, SessionEntry{strand, &stream, &idle});
    beast::flat_buffer buffer;
    bool linger = false;

    for (;;) {
        idle = true;
        if (draining) break;
        bhttp::request_parser<bhttp::string_body> parser;
        parser.header_limit(kHeaderLimit);
        // The route's own limit is applied once the target is known; until then the parser
        // must not judge the declared length against its built-in default.
        parser.body_limit(boost::none);
        stream.expires_after(options.idle_timeout);
        // A malformed request is answered, then the connection closes.
        std::optional<Refusal> refusal;
        auto [hec, hn] = co_await bhttp::async_read_header(stream, buffer, parser, kToken);
        if (hec) {
            refusal = refusal_for(hec, head_so_far(parser));
            if (!refusal) break;  // closed, timed out or cancelled by a drain
        } else {
            refusal = refusal_for_head(head_so_far(parser));
        }
        idle = false;
        if (const auto streamed = refusal ? std::nullopt : streamed_limit(parser.get())) {
            if (!co_await serve_streamed(stream, buffer, parser, *streamed, remote, strand, linger))
                break;
            continue;
        }

        auto limit = options.body_limit_for ? options.body_limit_for(parser.get().target())
                                            : std::uint64_t{1024 * 1024};
        parser.body_limit(limit);
        const auto started = Clock::now();
        boost::system::error_code bec;
        if (refusal) {
            // Answered without reading further.
        } else if (auto declared = parser.content_length(); declared && *declared > limit) {
            bec = bhttp::error::body_limit;  // refuse before reading a byte of it
        } else {
            stream.expires_after(options.request_timeout);
            auto [ec, bn] = co_await bhttp::async_read(stream, buffer, parser, kToken);
            bec = ec;
        }
        if (bec) {
            refusal = refusal_for(bec, head_so_far(parser));
            if (!refusal) break;
        }
        const unsigned version = refusal ? 11 : parser.get().version();

        Request req = to_request(parser.get(), remote);
        Response res;
        bool keep_alive = parser.get().keep_alive() && !draining;
        if (refusal) {
            res = error_response(refusal->status, refusal->detail);
            keep_alive = false;
            linger = true;
        } else if (!parse_target(req.target, req.path, req.query)) {
            res = error_response(400, "The request address is malformed.");
        } else if (!(handlers.inline_handler && handlers.inline_handler(req, res))) {
            // Hop to a worker for the handler, then back to this session's strand.
            res = co_await net::co_spawn(
                workers, [&]() -> net::awaitable<Response> { co_return handlers.handler(req); },
                net::use_awaitable);
        }
        if (res.stream) keep_alive = false;
        bool ok = co_await write_response(stream, req, res, keep_alive, version);
        if (handlers.on_complete) {
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            handlers.on_complete(req, res, ms);
        }
        if (!ok || !keep_alive) break;
    }

    boost::system::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (linger) {
        // The client may still be sending the body we refused; read and drop it for a moment so
        // closing does not reset the connection before the client has read our answer.
        std::array<char, 16384> sink{};
        stream.expires_after(std::chrono::seconds(2));
        for (std::size_t dropped = 0; dropped < 16 * 1024 * 1024;) {
            auto [rec, n] = co_await stream.async_read_some(net::buffer(sink), kToken);
            if (rec) break;
            dropped += n;
        }
    }
    stream.socket().close(ec);
}

// Runs on the session's strand, so the session cannot end while its entry is in use here; a
// session that ended before this ran has no entry left.
void Listener::Impl::quiet_session(std::uint64_t id) {
    std::lock_guard lock(registry_mutex);
    auto it = registry.find(id);
    if (it == registry.end()) return;
    const auto& entry = it->second;
    if (*entry.idle) entry.stream->cancel();
}

void Listener::Impl::begin_drain() {
    // A second signal or stop call finds the flag already set and does nothing.
    if (draining.exchange(true)) return;
    spdlog::info("draining: no new connections; finishing requests in flight");
    boost::system::error_code ec;
    acceptor.close(ec);
    {
        std::lock_guard lock(registry_mutex);
        for (auto& [id, entry] : registry) {
            // Posting is required: the stream may only be touched on its strand, and quiet_session
            // takes the mutex held here, so a direct call would deadlock. The id is passed instead
            // of the entry because the session may be gone by then.
            net::post(entry.strand, [this, id = id] { quiet_session(id); });
        }
    }
    // Escalate: whatever is still running after the drain time is cut off.
    net::co_spawn(ioc, wait_for_drain(), net::detached);
}

// Streamed answers go on while the drain lasts; near its end their producers are told to end
// them (they say so in band), and at its end whatever is left is cut off.
net::awaitable<void> Listener::Impl::wait_for_drain() {
    const auto deadline = Clock::now() + options.drain_timeout;
    const auto wrap_up =
        deadline - std::min<Clock::duration>(std::chrono::seconds(2), options.drain_timeout / 2);
    net::steady_timer timer(ioc);
    while (sessions > 0 && Clock::now() < deadline) {
        if (Clock::now() >= wrap_up) drain_stage.streams_must_end = true;
        timer.expires_after(std::chrono::milliseconds(50));
        co_await timer.async_wait(kToken);
    }
    if (sessions > 0) spdlog::warn("drain time over; closing {} connection(s)", sessions.load());
    drain_stage.cut_off = true;
    ioc.stop();
}

Listener::Listener(ListenerOptions options, Handlers handlers)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handlers))) {}

Listener::~Listener() {
    // Waits for running handlers and producers while impl_ still exists, since a handler may still
    // be using a request inside a suspended session.
    impl_->workers.join();
    impl_->streamers.join();
}

void Listener::bind() {
    boost::system::error_code ec;
    // Takes a literal address only; a host name is not resolved and ends in the error below.
    auto address = net::ip::make_address(impl_->options.host, ec);
    if (ec)
        throw std::runtime_error("cannot listen on '" + impl_->options.host +
                                 "': not an IP address");
    tcp::endpoint ep(address, impl_->options.port);
    auto& a = impl_->acceptor;
    a.open(ep.protocol(), ec);
    // Has to be set before bind to have an effect; it lets a restarted server take its port again
    // while old connections linger. Each step runs only if the ones before it succeeded, so ec
    // keeps the first failure.
    if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(ep, ec);
    if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        throw std::runtime_error("cannot listen on " + impl_->options.host + ":" +
                                 std::to_string(impl_->options.port) + ": " + ec.message());
    }
}

std::uint16_t Listener::bound_port() const {
    boost::system::error_code ec;
    // With port 0 configured, this gives the port the system chose; if the query fails, it gives
    // 0.
    return impl_->acceptor.local_endpoint(ec).port();
}

void Listener::run() {
    // The callback runs on a network thread, not in signal context, so it may lock and log.
    impl_->signals.async_wait([this](boost::system::error_code ec, int) {
        if (!ec) impl_->begin_drain();
    });
    net::co_spawn(impl_->ioc, impl_->accept_loop(), net::detached);
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread serves too: four io_threads start three more, and 0
    // or 1 starts none.
    for (unsigned i = 1; i < impl_->options.io_threads; ++i) {
        threads.emplace_back([this] { impl_->ioc.run(); });
    }
    impl_->ioc.run();
    for (auto& t : threads) t.join();
}

int Listener::live_sessions() const {
    return impl_->sessions.load();
}

void Listener::stop() {
    // Can be called from another thread, as the drain itself runs on the io_context. It returns at
    // once, and run returns later, when the drain is over.
    net::post(impl_->ioc, [this] { impl_->begin_drain(); });
}

}  // namespace merid::server::http
