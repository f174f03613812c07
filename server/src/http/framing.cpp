/*
 * Maps parser failures to the status and text the session answers with before it closes the
 * connection. A failed read, of head or body, goes through refusal_for; a head that was read
 * without error goes through refusal_for_head. Both keep no state and judge from the HeadSoFar
 * snapshot. The detail views point at string literals, so a Refusal may outlive the call.
 */
#include "http/framing.hpp"

#include <boost/beast/http/error.hpp>

namespace merid::server::http {

namespace bhttp = boost::beast::http;

namespace {

constexpr std::string_view kMalformed = "The request is malformed.";
constexpr std::string_view kBothLengths =
    "A request may carry Content-Length or Transfer-Encoding, not both.";

}  // namespace

std::optional<Refusal> refusal_for(const boost::system::error_code& ec, const HeadSoFar& head) {
    if (!ec || ec.category() != bhttp::make_error_code(bhttp::error::bad_method).category()) {
        return std::nullopt;  // the connection ended, timed out or was cancelled
    }
    // The cast holds only because the category was checked above: other categories reuse the same
    // numbers.
    switch (static_cast<bhttp::error>(ec.value())) {
        case bhttp::error::end_of_stream:
        case bhttp::error::partial_message:
        case bhttp::error::need_more:
        case bhttp::error::need_buffer:
        case bhttp::error::stale_parser:
        case bhttp::error::short_read:
            return std::nullopt;
        case bhttp::error::body_limit:
            return Refusal{413, "The request body is too large."};
        // An overlong target fails before it is stored, giving 414; once the target is stored,
        // oversized fields give 431.
        case bhttp::error::header_limit:
            if (!head.request_line_read) return Refusal{414, "The request address is too long."};
            return Refusal{431, "The request headers are too large."};
        case bhttp::error::bad_target:
        case bhttp::error::bad_field:
        case bhttp::error::bad_value:
            return Refusal{400,
                           "The request line or a header holds a character that is not allowed."};
        // The header that came second raises the error, so the flag for the earlier one tells a
        // conflict from a bad value.
        case bhttp::error::bad_content_length:
            if (head.has_transfer_encoding) return Refusal{400, kBothLengths};
            return Refusal{400, "The Content-Length header is invalid."};
        case bhttp::error::multiple_content_length:
            return Refusal{400, "The Content-Length header is invalid."};
        case bhttp::error::bad_transfer_encoding:
            if (head.has_content_length) return Refusal{400, kBothLengths};
            return Refusal{400, "The Transfer-Encoding header is invalid."};
        case bhttp::error::bad_chunk:
        case bhttp::error::bad_chunk_extension:
            return Refusal{400, "The chunked request body is malformed."};
        default:
            return Refusal{400, kMalformed};
    }
}

std::optional<Refusal> refusal_for_head(const HeadSoFar& head) {
    // "gzip" alone is refused, "gzip, chunked" passes. Needs a complete head, since chunked stays
    // false until then.
    if (!head.has_transfer_encoding || head.chunked) return std::nullopt;
    return Refusal{400,
                   "The request body's length cannot be told: its last transfer coding "
                   "must be chunked."};
}

}  // namespace merid::server::http
