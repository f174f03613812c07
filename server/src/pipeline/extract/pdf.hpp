#pragma once
// PDF: each page's text layer; pages without one are rendered and read by OCR. A PDF with such
// pages gets a searchable rendition: those pages as their images with the recognised words as a
// text layer, the other pages as they were (put together by qpdf).

#include <string_view>

#include "pipeline/extract/extraction.hpp"

namespace merid::server::pipeline::extract {

// Throws Unreadable for a damaged or password-protected PDF. With `force_ocr` every page is read
// by OCR, whatever text layer it has (a retry of a document whose text layer was unusable), and
// the rendition is the OCR of all its pages.
Extraction read_pdf(std::string_view bytes, bool force_ocr = false);

}  // namespace merid::server::pipeline::extract
