#pragma once

#include <string>
#include <string_view>

namespace merid::server::demo::content {

// Converts UTF-8 text to the single-byte WinAnsi (Windows-1252) encoding the standard PDF
// fonts use. Line feeds pass through for the layout to act on. Throws std::invalid_argument for
// malformed UTF-8 or a character WinAnsi lacks, so a template can never silently print the wrong
// glyph.
std::string to_winansi(std::string_view utf8);

}  // namespace merid::server::demo::content
