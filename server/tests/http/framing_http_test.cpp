/*
 * Checks how the server answers requests that break HTTP's own framing rules, by writing raw bytes
 * to a socket and reading whatever comes back. A table pairs a request with the status it must
 * draw, and one loop sends them in turn, a fresh connection for each. The same server process
 * takes the whole table, so a request that brought it down would fail the ones after it. An answer
 * must also carry a small JSON body, announce that the connection closes, and then really close
 * it. Two ordinary requests at the end show that the service still works.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <string>

#include "support/server_process.hpp"

using namespace merid::test;
namespace json = boost::json;

namespace {

// A failed connect leaves both fields at their defaults, so the status check in the test fails on
// empty bytes.
struct RawAnswer {
    std::string bytes;
    bool closed = false;  // the server ended the connection (not a read time-out)
};

// Sends `request` as it is on a fresh connection, then reads until the server closes it.
RawAnswer send_raw(std::uint16_t port, const std::string& request) {
    RawAnswer out;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The limit of ten seconds is for one recv, not for the whole answer. A server that kept the
    // connection open would otherwise hang the test; now recv gives -1 and `closed` stays false.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return out;
    }
    // send may take only part of a large request, so `off` moves on by what was accepted and the
    // rest goes in the next pass.
    for (std::size_t off = 0; off < request.size();) {
        // Without MSG_NOSIGNAL, writing to a connection the server has already closed would raise
        // SIGPIPE and end the test process. Here it is an error return, and the answer can still
        // be read.
        const auto n = ::send(fd, request.data() + off, request.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may answer before it has read everything
        off += static_cast<std::size_t>(n);
    }
    char buf[16384];
    for (;;) {
        const auto n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means an orderly end of the stream. A time-out or a reset gives -1, which ends the
        // loop without setting `closed`.
        if (n == 0) out.closed = true;
        if (n <= 0) break;
        out.bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// The request is a std::string because its length must survive an embedded NUL byte.
struct Case {
    const char* name;
    std::string request;
    int status;
};

// The text with its first '_' made a NUL byte.
std::string with_nul(std::string text) {
    // The text must contain a '_'. The first one counts, so nothing before the intended spot, the
    // host line included, may have one.
    text[text.find('_')] = '\0';
    return text;
}

TEST(FramingHttp, MalformedRequestsAreAnsweredWithAStatusAndTheConnectionCloses) {
    ServerProcess server(false);
    const std::string host = "Host: 127.0.0.1\r\n";
    const std::string login = "POST /api/auth/login HTTP/1.1\r\n" + host;
    // A hundred fields of 413 or 414 bytes make 41,390 bytes in all. No field is large by itself,
    // so the 431 has to come from the size of the whole block.
    std::string many_fields;
    for (int i = 0; i < 100; ++i)
        many_fields += "X-Field-" + std::to_string(i) + ": " + std::string(400, 'v') + "\r\n";
    // In the control byte row the literal is split after \x01, since a hex escape takes in every
    // hex digit that follows and "\x01b" would be the single byte 0x1b.
    const Case cases[] = {
        {"a 40 KB target", "GET /" + std::string(40 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
         414},
        {"a 33 KB query",
         "GET /api/health?q=" + std::string(33 * 1024, 'q') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"a 64 KB header",
         "GET /api/health HTTP/1.1\r\n" + host + "X-Big: " + std::string(64 * 1024, 'b') +
             "\r\n\r\n",
         431},
        {"a 40 KB header block", "GET /api/health HTTP/1.1\r\n" + host + many_fields + "\r\n", 431},
        {"NUL in the target", with_nul("GET /api/hea_th HTTP/1.1\r\n" + host + "\r\n"), 400},
        {"NUL in a header value",
         with_nul("GET /api/health HTTP/1.1\r\n" + host + "X-A: a_b\r\n\r\n"), 400},
        {"NUL in a header name",
         with_nul("GET /api/health HTTP/1.1\r\n" + host + "X_A: ab\r\n\r\n"), 400},
        {"a control byte in a header value",
         "GET /api/health HTTP/1.1\r\n" + host + "X-A: a\x01" + "b\r\n\r\n", 400},
        {"DEL in the target", "GET /api/health\x7f HTTP/1.1\r\n" + host + "\r\n", 400},
        {"Content-Length: -1", login + "Content-Length: -1\r\n\r\n{}", 400},
        {"Content-Length: abc", login + "Content-Length: abc\r\n\r\n{}", 400},
        {"Content-Length beyond 64 bits",
         login + "Content-Length: 99999999999999999999999\r\n\r\n{}", 400},
        {"two Content-Lengths", login + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
        {"Content-Length, then Transfer-Encoding",
         login + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"Transfer-Encoding, then Content-Length",
         login + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
        {"a coding that does not end in chunked",
         login + "Transfer-Encoding: gzip\r\n\r\nGET /api/health HTTP/1.1\r\n" + host + "\r\n",
         400},
        {"a malformed chunk", login + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
         400},
        {"a bad method", "G@T /api/health HTTP/1.1\r\n" + host + "\r\n", 400},
        {"a bad version", "GET /api/health HTTP/9.9\r\n" + host + "\r\n", 400},
        {"bare line feeds", "GET /api/health HTTP/1.1\nHost: 127.0.0.1\n\n", 400},
        {"a space in a header name", "GET /api/health HTTP/1.1\r\n" + host + "X A: b\r\n\r\n", 400},
        {"a header without a colon", "GET /api/health HTTP/1.1\r\n" + host + "XA\r\n\r\n", 400},
        {"a TLS greeting", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n"),
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = send_raw(server.port(), c.request);
        // rfind with position 0 can match at the start alone, so this is a prefix test. Being an
        // ASSERT, it ends the whole test at the first wrong status.
        ASSERT_EQ(got.bytes.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u)
            << got.bytes.substr(0, 200);
        EXPECT_TRUE(got.closed) << "the connection stays open";
        const auto head_end = got.bytes.find("\r\n\r\n");
        // Must hold before the slicing below: npos + 4 wraps round to 3, and the parser would be
        // given the middle of the status line.
        ASSERT_NE(head_end, std::string::npos);
        const auto head = got.bytes.substr(0, head_end);
        EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
        // The parser throws on anything after the JSON value, so a second answer sent on the same
        // connection would fail here too.
        const auto body = json::parse(got.bytes.substr(head_end + 4));
        EXPECT_FALSE(body.at("detail").as_string().empty());
        EXPECT_EQ(body.as_object().size(), 1u);
    }
    EXPECT_EQ(server.get("/api/health").status, 200) << "the service goes on serving";
    // A sound request is still answered in full on a connection of its own.
    const auto fine = send_raw(server.port(),
                               "GET /api/health HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    // The request asks for Connection: close because send_raw reads until the server hangs up; on
    // a kept connection it would sit out its time-out.
    EXPECT_EQ(fine.bytes.rfind("HTTP/1.1 200 ", 0), 0u) << fine.bytes.substr(0, 200);
}

}  // namespace
