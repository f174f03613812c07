#pragma once
// The document text readers see and the passages cut from it. Offsets come in two units: bytes
// of the UTF-8 text (for the service) and UTF-16 code units (what a browser's string indexes
// count), which citations carry.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merid::server::pipeline {

// One page's text as a reader of its file gave it.
struct PageText {
    int page = 0;  // 1-based
    std::string text;
};

struct Span {
    std::size_t byte_start = 0, byte_end = 0;
    std::int64_t char_start = 0, char_end = 0;  // UTF-16 units
};

struct PageSpan : Span {
    int page = 0;
};

struct DocumentText {
    std::string text;  // pages in order, cleaned, separated by a blank line
    std::vector<PageSpan> pages;
};

struct Passage : Span {
    int chunk_index = 0;
    int page = 0;
    std::string text;  // exactly text.substr(byte_start, byte_end - byte_start)
};

// UTF-16 code units of a UTF-8 text.
std::int64_t utf16_units(std::string_view utf8);

// Tidies each page (line ends, trailing spaces, runs of blank lines) and joins them.
DocumentText assemble(const std::vector<PageText>& pages);

// Cuts each page into passages of about `target` bytes at sentence or line ends, never across
// a page, never longer than `limit` bytes unless one sentence is.
std::vector<Passage> cut_passages(const DocumentText& doc, std::size_t target = 700,
                                  std::size_t limit = 1200);

}  // namespace merid::server::pipeline
