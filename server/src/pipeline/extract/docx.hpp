#pragma once
// Word .docx: body paragraphs and tables, headers and footnotes, in pages split where Word last
// rendered a page break or an explicit page break stands.

#include <cstddef>
#include <string_view>

#include "pipeline/extract/extraction.hpp"

namespace merid::server::pipeline::extract {

// At most this many bytes of XML are decompressed from one package: a file that inflates past
// it (a zip bomb) is refused.
constexpr std::size_t kDocxXmlLimit = 64 * 1024 * 1024;

// Throws Unreadable for a damaged package, one without a document part, or one past the limit.
Extraction read_docx(std::string_view bytes, std::size_t xml_limit = kDocxXmlLimit);

}  // namespace merid::server::pipeline::extract
