#pragma once
// A request body read as it arrives, for the routes that take bodies too large to hold in
// memory (document uploads). The listener provides it; the handler pulls the pieces.

#include <cstddef>

namespace merid::server::http {

class BodySource {
public:
    virtual ~BodySource() = default;
    // Reads the next piece of the body into `into` (at most `capacity` bytes) and returns its
    // size; 0 once the body has ended. Throws ApiError when the body cannot be read to its end:
    // 413 over the route's limit, 408 when the client stalls past the per-read time-out, 400
    // when the client goes away or the body is malformed.
    virtual std::size_t read(char* into, std::size_t capacity) = 0;
};

}  // namespace merid::server::http
