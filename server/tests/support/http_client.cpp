/*
 * Writes an HTTP request as text, sends it over a new loopback connection and reads until the peer
 * closes. The request asks for Connection: close, so the end of the stream marks the end of the
 * answer and Content-Length is not consulted. The raw bytes are then split into status, headers
 * and body, and a chunked body is decoded. A failed connection or an answer without a complete
 * header block throws, while HTTP error statuses are returned like any other.
 */
#include "support/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace merid::test {

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Each chunk is a hexadecimal size line, the data and a CRLF. In "4\r\nWiki\r\n0\r\n\r\n" the size
// line ends at 1, the data starts at 3 and the next size line is at 1+2+4+2 = 9. A zero size ends
// the body and anything after it is ignored; a body cut short yields what arrived.
std::string dechunk(const std::string& raw) {
    std::string out;
    size_t pos = 0;
    while (pos < raw.size()) {
        size_t eol = raw.find("\r\n", pos);
        if (eol == std::string::npos) break;
        size_t n = std::stoul(raw.substr(pos, eol - pos), nullptr, 16);
        if (n == 0) break;
        out.append(raw, eol + 2, n);
        pos = eol + 2 + n + 2;
    }
    return out;
}

}  // namespace

HttpResult http_request(std::uint16_t port, const std::string& method, const std::string& target,
                        const std::string& body,
                        const std::map<std::string, std::string>& headers) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    std::string req =
        method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    bool has_type = false;
    for (const auto& [k, v] : headers) {
        req += k + ": " + v + "\r\n";
        if (lower(k) == "content-type") has_type = true;
    }
    // These methods send "Content-Length: 0" even without a body, so the server knows not to wait
    // for one.
    if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
        if (!has_type) req += "Content-Type: application/json\r\n";
        req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    req += "\r\n" + body;
    size_t off = 0;
    while (off < req.size()) {
        ssize_t n = ::send(fd, req.data() + off, req.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server may refuse early (e.g. an oversized body)
        off += static_cast<size_t>(n);
    }
    std::string raw;
    char buf[65536];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        raw.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);

    HttpResult r;
    size_t head_end = raw.find("\r\n\r\n");
    if (head_end == std::string::npos)
        throw std::runtime_error("no HTTP answer: " + raw.substr(0, 200));
    std::string head = raw.substr(0, head_end);
    // In "HTTP/1.1 200 OK" the first space is at 8, so the three characters from 9 are the code.
    r.status = std::stoi(head.substr(head.find(' ') + 1, 3));
    size_t line = head.find("\r\n");
    // `line` points at the CRLF before a header, so starting at the first one skips the status
    // line. The last header has no CRLF after it and runs to the end of `head`.
    while (line != std::string::npos) {
        size_t next = head.find("\r\n", line + 2);
        std::string h =
            head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        auto colon = h.find(':');
        if (colon != std::string::npos) {
            std::string v = h.substr(colon + 1);
            while (!v.empty() && v.front() == ' ') v.erase(0, 1);
            // A repeated header keeps its last value.
            r.headers[lower(h.substr(0, colon))] = v;
        }
        line = next;
    }
    r.body = raw.substr(head_end + 4);
    if (lower(r.header("transfer-encoding")) == "chunked") r.body = dechunk(r.body);
    return r;
}

}  // namespace merid::test
