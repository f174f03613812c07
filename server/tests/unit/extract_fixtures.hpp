#pragma once
// Files the extraction tests build in code: the demo's file builders (PDFs with a text layer or a
// page image only, page images rendered from them, Word packages and Outlook messages) under the
// names the tests use.

#include <string>

#include "demo/files/builders.hpp"

namespace merid::test {

using server::demo::files::image_pdf;
using server::demo::files::msg_of;
using server::demo::files::multipage_tiff;
using server::demo::files::ole_of;
using server::demo::files::png_bytes;
using server::demo::files::text_pdf;
using server::demo::files::zip_of;
using MsgFixture = server::demo::files::MsgFile;

// The first page of the PDF as a grey image at `dpi`.
inline server::pipeline::extract::PixPtr render_first_page(const std::string& pdf, int dpi = 300) {
    return server::demo::files::render_page(pdf, 0, dpi);
}

// Whitespace runs as one blank, trimmed: how a text search in the viewer compares texts.
std::string collapsed(const std::string& s);

}  // namespace merid::test
