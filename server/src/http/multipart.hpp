#pragma once
// An incremental multipart/form-data reader. It is fed the body in pieces of any size (a
// boundary may be split across pieces) and hands each part's bytes on as they arrive, so a
// part as large as an uploaded file never has to be held in memory.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace merid::server::http {

// The headers of one part that a form reader needs.
struct PartHead {
    std::string name;                     // the form field's name
    std::optional<std::string> filename;  // present for a file part; `filename*` wins
    std::string content_type;             // as declared, lower case, no parameters; "" if none
};

// Receives the parts in order: begin_part, any number of part_data, end_part. Throwing from
// any of them stops the reading (the exception reaches the caller of feed()).
class MultipartSink {
public:
    virtual ~MultipartSink() = default;
    virtual void begin_part(const PartHead& head) = 0;
    virtual void part_data(std::string_view piece) = 0;
    virtual void end_part() = 0;
};

// A body that is not a well-formed form; `what()` is a sentence for the caller.
struct MultipartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class MultipartParser {
public:
    MultipartParser(std::string boundary, MultipartSink& sink);

    // Reads the next piece of the body; throws MultipartError on malformed input.
    void feed(std::string_view piece);
    // The body has ended: throws MultipartError unless the closing boundary was read.
    void finish();
    // True once the closing boundary has been read (what follows it is ignored).
    bool done() const { return state_ == State::Epilogue; }

private:
    enum class State { Preamble, BoundaryLine, Headers, Body, Epilogue };
    bool step();
    bool feed_body(std::string_view piece);
    bool scan_to_delimiter(bool emit);

    std::string delimiter_;  // CRLF "--" boundary
    MultipartSink& sink_;
    State state_ = State::Preamble;
    std::string buffer_;
    std::size_t pos_ = 0;
};

// The boundary of a `multipart/form-data` Content-Type, or nothing when the type is another
// or its boundary is missing, empty or longer than 70 characters.
std::optional<std::string> form_data_boundary(std::string_view content_type);

}  // namespace merid::server::http
