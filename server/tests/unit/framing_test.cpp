/*
 * Checks which HTTP status, if any, a failed or questionable request is answered with. The verdict
 * depends on two inputs together: the parser's error code and how much of the head had been read
 * when it struck. A second check covers heads that parsed without error but declare a body coding
 * that cannot be accepted.
 */
#include "http/framing.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

using namespace merid::server::http;
namespace bhttp = boost::beast::http;

namespace {

// The general error_code type lets one column hold parser, socket and timeout errors alike.
struct Case {
    const char* name;
    boost::system::error_code ec;
    HeadSoFar head;
    int status;  // 0: no answer is owed
};

constexpr HeadSoFar kNothing{};
// The flags run: request line read, Content-Length seen, Transfer-Encoding seen, coding ends in
// chunked.
constexpr HeadSoFar kLine{true, false, false, false};
constexpr HeadSoFar kWithLength{true, true, false, false};
constexpr HeadSoFar kWithCoding{true, false, true, false};

// The same header_limit error gives 414 before the request line is complete and 431 after it, so
// the head decides between them.
TEST(Framing, EachParserErrorGetsItsStatusOrNone) {
    const Case cases[] = {
        {"request line over the limit", bhttp::error::header_limit, kNothing, 414},
        {"header fields over the limit", bhttp::error::header_limit, kLine, 431},
        {"forbidden byte in the target", bhttp::error::bad_target, kNothing, 400},
        {"forbidden byte in a field name", bhttp::error::bad_field, kLine, 400},
        {"forbidden byte in a field value", bhttp::error::bad_value, kLine, 400},
        {"invalid Content-Length", bhttp::error::bad_content_length, kLine, 400},
        {"two Content-Lengths", bhttp::error::multiple_content_length, kWithLength, 400},
        {"Transfer-Encoding after Content-Length", bhttp::error::bad_transfer_encoding, kWithLength,
         400},
        {"Content-Length after Transfer-Encoding", bhttp::error::bad_content_length, kWithCoding,
         400},
        {"bad method", bhttp::error::bad_method, kNothing, 400},
        {"bad version", bhttp::error::bad_version, kNothing, 400},
        {"bad line ending", bhttp::error::bad_line_ending, kLine, 400},
        {"bad chunk", bhttp::error::bad_chunk, kWithCoding, 400},
        {"body over the limit", bhttp::error::body_limit, kWithLength, 413},
        {"closed before a request", bhttp::error::end_of_stream, kNothing, 0},
        {"closed mid-request", bhttp::error::partial_message, kLine, 0},
        {"peer closed", boost::asio::error::eof, kNothing, 0},
        {"reset", boost::asio::error::connection_reset, kNothing, 0},
        {"cancelled by a drain", boost::asio::error::operation_aborted, kNothing, 0},
        {"timed out", boost::beast::error::timeout, kLine, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = refusal_for(c.ec, c.head);
        // A mismatch ends the test here; otherwise rows that owe no answer skip the checks that
        // dereference the result.
        ASSERT_EQ(r.has_value(), c.status != 0);
        if (!r) continue;
        EXPECT_EQ(r->status, c.status);
        EXPECT_FALSE(r->detail.empty());
    }
}

// Either header may come first, and the parser reports a different error for each order. Both must
// yield one explanation, distinct from that of a single malformed length.
TEST(Framing, BothLengthHeadersAreNamedAsSuch) {
    const auto a = refusal_for(bhttp::error::bad_transfer_encoding, kWithLength);
    const auto b = refusal_for(bhttp::error::bad_content_length, kWithCoding);
    const auto alone = refusal_for(bhttp::error::bad_content_length, kLine);
    ASSERT_TRUE(a && b && alone);
    EXPECT_EQ(a->detail, b->detail);
    EXPECT_NE(alone->detail, a->detail);
}

TEST(Framing, AWholeHeadIsRefusedOnlyWhenItsCodingDoesNotEndInChunked) {
    EXPECT_FALSE(refusal_for_head(kLine));
    EXPECT_FALSE(refusal_for_head(kWithLength));
    // Differs from kWithCoding only in the last flag, which turns a 400 into acceptance.
    EXPECT_FALSE(refusal_for_head({true, false, true, true}));
    const auto r = refusal_for_head(kWithCoding);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
}

}  // namespace
