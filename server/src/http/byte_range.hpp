#pragma once
// Single byte-range requests ("Range: bytes=…") and the download name header for stored files.

#include <cstdint>
#include <string>
#include <string_view>

namespace merid::server::http {

struct RangeRequest {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    std::int64_t first = 0;  // inclusive
    std::int64_t last = 0;   // inclusive
};

// Reads a Range header against a body of `size` bytes. A missing, malformed or multi-range header
// is answered with the whole body (which the protocol allows); a range that starts past the end
// is unsatisfiable.
RangeRequest parse_range(std::string_view header, std::int64_t size);

// `inline` with an ASCII fallback name and the exact UTF-8 name, so no file name can break out of
// the header or be read as a path.
std::string content_disposition(std::string_view disposition, std::string_view filename);

}  // namespace merid::server::http
