#pragma once
// Page images (PNG, JPEG, TIFF; one page per TIFF frame) read by OCR, with a searchable
// rendition.

#include <string_view>

#include "pipeline/extract/extraction.hpp"
#include "pipeline/extract/format.hpp"

namespace merid::server::pipeline::extract {

// Throws Unreadable when the image cannot be decoded.
Extraction read_image(std::string_view bytes, Format format);

}  // namespace merid::server::pipeline::extract
