#pragma once
// Readable text of the bodies an e-mail carries: HTML, and RTF as Outlook compresses it.

#include <optional>
#include <string>
#include <string_view>

namespace merid::server::pipeline::extract {

// The visible text of an HTML document: tags dropped (script and style with their content),
// block ends as line breaks, character references decoded.
std::string html_text(std::string_view html);

// The RTF of a compressed-RTF property (MS-OXRTFCP); nothing when the bytes are not one.
std::optional<std::string> decompress_rtf(std::string_view bytes);

// The plain text of an RTF document: destinations and control words dropped, paragraphs as
// line breaks, \'hh (Windows-1252) and \uN characters as UTF-8.
std::string rtf_text(std::string_view rtf);

// Appends the code point as UTF-8.
void append_utf8(std::string& out, std::uint32_t cp);

}  // namespace merid::server::pipeline::extract
