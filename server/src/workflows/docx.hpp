#pragma once
// Lays a draft out as a Word document (.docx, WordprocessingML): 12-point serif text with
// one-inch margins, numbered paragraphs, 10-point footnotes for record citations, a footer with
// page numbers and the signature block; court papers with the caption and double spacing,
// letters with the letterhead, addressee and Re: line. Every text goes through the XML writer
// with the characters XML cannot carry dropped. The bytes depend on the draft alone, so the same
// draft always gives the same file.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workflows/draft.hpp"

namespace merid::server::workflows {

// The parts of the package, by name, as the archive holds them.
std::vector<std::pair<std::string, std::string>> docx_parts(const Draft& d);

// The package: the parts zipped (deflate, level 6) with a fixed time stamp.
std::string build_docx(const Draft& d);
std::string zip_parts(const std::vector<std::pair<std::string, std::string>>& parts);

// The text with what XML 1.0 cannot carry removed: control characters other than tab, line feed
// and carriage return, U+FFFE, U+FFFF and bytes that are not UTF-8.
std::string xml_safe(std::string_view text);

}  // namespace merid::server::workflows
