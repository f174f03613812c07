/*
 * Makes one blocking HTTP request per call, each on a connection of its own. read_target checks
 * and splits the URL, send_streaming connects with or without TLS, and exchange writes the request
 * and passes a 2xx body on piece by piece. send and download_to_file are built on send_streaming
 * and differ only in where their callback puts the pieces. Transport failures surface as
 * OutboundError, while a non-2xx status is an ordinary return value that callers must look at.
 */
#include "net/outbound.hpp"

#include <openssl/ssl.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/url/parse.hpp>
#include <cstdio>
#include <fstream>
#include <variant>

namespace merid::server::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Target {
    bool tls = false;
    std::string host;
    std::string port;
    std::string path;  // with the query
};

bool is_loopback(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    boost::system::error_code ec;
    auto addr = asio::ip::make_address(host, ec);
    return !ec && addr.is_loopback();
}

// Returns the parts of a permitted URL, or the reason it is refused. An absolute URI has no
// fragment by definition, so a URL with "#..." fails at the parse.
std::variant<Target, std::string> read_target(std::string_view url) {
    auto parsed = boost::urls::parse_absolute_uri(url);
    if (!parsed) return std::string("not an absolute URL");
    Target t;
    const auto scheme = std::string(parsed->scheme());
    if (scheme == "https") {
        t.tls = true;
    } else if (scheme != "http") {
        return "the scheme " + scheme + " is not allowed";
    }
    t.host = std::string(parsed->host_address());
    if (t.host.empty()) return std::string("the URL names no host");
    if (parsed->has_userinfo()) return std::string("credentials in the URL are not allowed");
    if (!t.tls && !is_loopback(t.host))
        return std::string("plain http is only allowed to this machine");
    t.port = parsed->has_port() ? std::string(parsed->port()) : (t.tls ? "443" : "80");
    t.path = std::string(parsed->encoded_path());
    if (t.path.empty()) t.path = "/";
    if (parsed->has_query()) t.path += "?" + std::string(parsed->encoded_query());
    if (t.host.size() > 2 && t.host.front() == '[') t.host = t.host.substr(1, t.host.size() - 2);
    return t;
}

// Runs one request and response on a connected stream. `lowest` is the TCP layer beneath `stream`;
// for plain HTTP both are the same object.
template <class Stream>
OutboundResponse exchange(Stream& stream, beast::tcp_stream& lowest, const Target& t,
                          const OutboundRequest& r,
                          const std::function<bool(std::string_view)>& on_body) {
    bhttp::request<bhttp::string_body> req{bhttp::string_to_verb(r.method), t.path, 11};
    req.set(bhttp::field::host, t.host);
    req.set(bhttp::field::user_agent, "merid-server");
    // set replaces a field of the same name, so a caller's header overrides the two defaults
    // above, and the last of a repeated name wins.
    for (const auto& [name, value] : r.headers) req.set(name, value);
    req.body() = r.body;
    // Must follow the body assignment, because it derives Content-Length from the body.
    req.prepare_payload();
    lowest.expires_after(r.idle_timeout);
    bhttp::write(stream, req);

    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::buffer_body> parser;
    // Beast's default body limit would make large downloads fail; a caller that needs a bound sets
    // its own, as send does.
    parser.body_limit(boost::none);
    lowest.expires_after(r.idle_timeout);
    bhttp::read_header(stream, buffer, parser);

    OutboundResponse out;
    out.status = static_cast<int>(parser.get().result_int());
    out.content_type = std::string(parser.get()[bhttp::field::content_type]);
    out.retry_after = std::string(parser.get()[bhttp::field::retry_after]);
    out.cache_control = std::string(parser.get()[bhttp::field::cache_control]);
    if (const auto length = parser.content_length()) out.content_length = *length;
    const bool ok = out.status >= 200 && out.status < 300;
    std::array<char, 16 * 1024> chunk{};
    while (!parser.is_done()) {
        // buffer_body writes into memory lent to it, so pointer and size are set afresh each
        // round. Afterwards `size` is the space left over: 12768 left of 16384 means 3616 bytes
        // arrived.
        parser.get().body().data = chunk.data();
        parser.get().body().size = chunk.size();
        lowest.expires_after(r.idle_timeout);
        boost::system::error_code ec;
        bhttp::read(stream, buffer, parser, ec);
        // need_buffer only says that the chunk is full; the next round supplies it again.
        if (ec == bhttp::error::need_buffer) ec = {};
        if (ec) throw beast::system_error(ec);
        const auto got = chunk.size() - parser.get().body().size;
        if (got == 0) continue;
        const std::string_view piece(chunk.data(), got);
        if (ok) {
            // Stopping early returns the same 2xx response as a finished body, so a callback that
            // stops must record why.
            if (!on_body(piece)) return out;
        } else if (out.error_body.size() < 4096) {
            // Keeps the first 4096 bytes of an error body; the loop still reads the rest.
            out.error_body.append(piece.substr(0, 4096 - out.error_body.size()));
        }
    }
    return out;
}

}  // namespace

// Uses the same read_target as send_streaming, so a URL accepted here is not refused there. It
// opens no connection.
std::optional<std::string> refuse_url(std::string_view url) {
    auto t = read_target(url);
    if (auto* reason = std::get_if<std::string>(&t)) return *reason;
    return std::nullopt;
}

OutboundResponse send_streaming(const OutboundRequest& r,
                                const std::function<bool(std::string_view)>& on_body) {
    auto parsed = read_target(r.url);
    if (auto* reason = std::get_if<std::string>(&parsed))
        throw OutboundError("refused: " + *reason);
    const auto& t = std::get<Target>(parsed);
    try {
        asio::io_context io;
        tcp::resolver resolver(io);
        const auto endpoints = resolver.resolve(t.host, t.port);
        if (!t.tls) {
            beast::tcp_stream stream(io);
            stream.expires_after(r.connect_timeout);
            stream.connect(endpoints);
            auto out = exchange(stream, stream, t, r, on_body);
            boost::system::error_code ignore;
            stream.socket().shutdown(tcp::socket::shutdown_both, ignore);
            return out;
        }
        asio::ssl::context ctx(asio::ssl::context::tls_client);
        ctx.set_default_verify_paths();
        ctx.set_verify_mode(asio::ssl::verify_peer);
        beast::ssl_stream<beast::tcp_stream> stream(io, ctx);
        // Sent in the handshake so that a server with several names can pick the matching
        // certificate.
        if (!SSL_set_tlsext_host_name(stream.native_handle(), t.host.c_str())) {
            throw OutboundError("cannot set the TLS server name");
        }
        // verify_peer checks only the certificate chain; this also ties the certificate to the
        // host asked for. It must be set before the handshake.
        stream.set_verify_callback(asio::ssl::host_name_verification(t.host));
        auto& lowest = beast::get_lowest_layer(stream);
        lowest.expires_after(r.connect_timeout);
        lowest.connect(endpoints);
        stream.handshake(asio::ssl::stream_base::client);
        auto out = exchange(stream, lowest, t, r, on_body);
        boost::system::error_code ignore;
        lowest.socket().shutdown(tcp::socket::shutdown_both, ignore);
        return out;
    } catch (const beast::system_error& e) {
        throw OutboundError(t.host + ": " + e.code().message());
    }
}

// The size is tested before appending, so `body` never exceeds `limit`: with a limit of 10, 8
// bytes held and 3 arriving fail, while 2 arriving fit. For a non-2xx status `body` stays empty.
OutboundResponse send(const OutboundRequest& request, std::string& body, std::size_t limit) {
    body.clear();
    bool over = false;
    auto out = send_streaming(request, [&](std::string_view piece) {
        if (body.size() + piece.size() > limit) {
            over = true;
            return false;
        }
        body.append(piece);
        return true;
    });
    if (over) throw OutboundError("the answer is larger than " + std::to_string(limit) + " bytes");
    return out;
}

// Opening truncates `to` before the request is sent, so its earlier content is lost even when the
// request fails.
OutboundResponse download_to_file(const OutboundRequest& request, const std::filesystem::path& to) {
    std::ofstream file(to, std::ios::binary | std::ios::trunc);
    if (!file) throw OutboundError("cannot write " + to.filename().string());
    std::uint64_t written = 0;
    OutboundResponse out;
    try {
        out = send_streaming(request, [&](std::string_view piece) {
            file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            written += piece.size();
            return static_cast<bool>(file);
        });
        // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a full
        // disk may show up just here.
        file.close();
        if (out.status >= 200 && out.status < 300) {
            if (!file) throw OutboundError("writing " + to.filename().string() + " failed");
            if (out.content_length && written != *out.content_length)
                throw OutboundError("the download ended before its declared length");
        }
    } catch (...) {
        // Closed before removal because Windows does not delete an open file. The error_code
        // overload keeps a failed removal from replacing the exception being rethrown.
        file.close();
        std::error_code ec;
        std::filesystem::remove(to, ec);
        throw;
    }
    // No body was written for such a status, so the empty file goes, and the caller learns of it
    // from the returned status alone.
    if (out.status < 200 || out.status >= 300) {
        std::error_code ec;
        std::filesystem::remove(to, ec);
    }
    return out;
}

}  // namespace merid::server::net
