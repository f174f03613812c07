#pragma once

#include <string>
#include <string_view>

namespace merid::server::pdf {

// Converts UTF-8 text to the single-byte WinAnsi (Windows-1252) encoding the standard PDF
// fonts use. Line feeds pass through for the layout to act on. Throws std::invalid_argument for
// malformed UTF-8 or a character WinAnsi lacks, so a template can never silently print the wrong
// glyph.
std::string to_winansi(std::string_view utf8);

// UTF-8 text that to_winansi accepts: a character WinAnsi lacks or a malformed byte becomes "?",
// a tab a space, a carriage return or other control character is dropped. For text from outside
// (extracted documents) that must be set whatever it holds.
std::string fit_winansi(std::string_view utf8);

}  // namespace merid::server::pdf
