#pragma once
// What a request the HTTP parser refused is answered with. Malformed framing gets a status and a
// {"detail": …} body before the connection is closed; a connection that merely ended (closed,
// timed out, cancelled) is owed nothing.

#include <boost/system/error_code.hpp>
#include <optional>
#include <string_view>

namespace merid::server::http {

// The request line and the header fields are each held to this many bytes.
inline constexpr std::size_t kHeaderLimit = 32 * 1024;

struct Refusal {
    int status;
    std::string_view detail;
};

// What the parser had read of the head when it stopped.
struct HeadSoFar {
    bool request_line_read = false;
    bool has_content_length = false;
    bool has_transfer_encoding = false;
    bool chunked = false;  // a transfer coding whose last is chunked
};

// The answer to a parser error; nothing when no answer is owed.
std::optional<Refusal> refusal_for(const boost::system::error_code& ec, const HeadSoFar& head);

// The answer to a whole head the parser accepted but whose body length cannot be told: a
// transfer coding that does not end in chunked. Nothing when the head is sound.
std::optional<Refusal> refusal_for_head(const HeadSoFar& head);

}  // namespace merid::server::http
