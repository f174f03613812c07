#pragma once
// Places in a document text: byte offsets of its UTF-8 and UTF-16 units as a browser counts them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "intelligence/fact.hpp"

namespace merid::server::intelligence {

// The text over [char_start, char_end) in UTF-16 units; nothing when the range does not lie on
// character boundaries inside the text.
std::optional<std::string> slice_utf16(std::string_view text, std::int64_t char_start,
                                       std::int64_t char_end);

// True when the fact's quote is exactly the document text over its range.
bool quote_matches(std::string_view text, const Fact& f);

// Makes a fact of the bytes [byte_start, byte_end) of the document text: its range, quote, the
// passage holding it and the passage's page. Nothing when no single passage holds the range.
std::optional<Fact> locate(const SourceDocument& doc, std::size_t byte_start, std::size_t byte_end);

}  // namespace merid::server::intelligence
