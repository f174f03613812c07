#pragma once

#include <vector>

#include "pdf/document_blocks.hpp"
#include "pdf/rendered_pdf.hpp"

namespace merid::server::pdf {

// Sets blocks on US Letter pages with wrapping, page breaks, a running header (caption and
// index number) and a "Page n of N" footer, and returns the finished PDF.
RenderedPdf typeset(const DocumentFrame& frame, const std::vector<Block>& blocks);

}  // namespace merid::server::pdf
