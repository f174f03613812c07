#pragma once
// Reads a file of any accepted format into pages of text, by the format its bytes show.

#include <string_view>

#include "pipeline/extract/extraction.hpp"
#include "pipeline/extract/format.hpp"

namespace merid::server::pipeline::extract {

// Throws Unreadable when the file cannot be read (damaged, encrypted, beyond a limit, or no
// format this service reads); other exceptions are passing troubles worth another try.
// `force_ocr` makes a PDF's every page go through OCR (images are always read by OCR).
Extraction extract_file(std::string_view bytes, Format format, bool force_ocr = false);

// The formats a person may upload; an e-mail's attachment of one of these is filed as a
// document of its own.
bool is_accepted_format(Format f);

}  // namespace merid::server::pipeline::extract
