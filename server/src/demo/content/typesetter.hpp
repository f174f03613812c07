#pragma once

#include <vector>

#include "document_blocks.hpp"
#include "rendered_pdf.hpp"

namespace merid::server::demo::content {

// Sets blocks on US Letter pages with wrapping, page breaks, a running header (caption and
// index number) and a "Page n of N" footer, and returns the finished PDF.
RenderedPdf typeset(const DocumentFrame& frame, const std::vector<Block>& blocks);

}  // namespace merid::server::demo::content
