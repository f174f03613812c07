#pragma once
// PDF: each page's text layer; pages without one are rendered and read by OCR. A PDF whose every
// page was OCR'd also gets a searchable rendition.

#include <string_view>

#include "pipeline/extract/extraction.hpp"

namespace merid::server::pipeline::extract {

// Throws Unreadable for a damaged or password-protected PDF.
Extraction read_pdf(std::string_view bytes);

}  // namespace merid::server::pipeline::extract
