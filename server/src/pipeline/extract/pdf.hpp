#pragma once
// PDF: each page's text layer; pages without one are rendered and read by OCR. A PDF with such
// pages gets a searchable rendition: those pages as their images with the recognised words as a
// text layer, the other pages as they were (put together by qpdf).

#include <string_view>

#include "pipeline/extract/extraction.hpp"

namespace merid::server::pipeline::extract {

// Throws Unreadable for a damaged or password-protected PDF.
Extraction read_pdf(std::string_view bytes);

}  // namespace merid::server::pipeline::extract
