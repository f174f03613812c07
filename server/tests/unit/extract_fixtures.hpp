#pragma once
// Files the extraction tests build in code: PDFs (with a text layer, or a page image only), page
// images rendered from them, Word packages and Outlook messages.

#include <map>
#include <string>
#include <vector>

#include "pipeline/extract/pix.hpp"

namespace merid::test {

// A PDF of one page `width` × `height` points with the lines set in 18 pt Helvetica.
std::string text_pdf(const std::vector<std::string>& lines, double width = 432,
                     double height = 216);

// A PDF whose one page is the PNG image, without any text layer (a scan); with `first_lines`, a
// text page set like text_pdf comes first.
std::string image_pdf(const std::string& png, double width, double height,
                      const std::vector<std::string>& first_lines = {});

// The first page of the PDF as a grey image at `dpi`.
server::pipeline::extract::PixPtr render_first_page(const std::string& pdf, int dpi = 300);

std::string png_bytes(Pix* pix);
std::string multipage_tiff(const std::vector<Pix*>& frames);

// A ZIP archive of the named parts (deflated).
std::string zip_of(const std::map<std::string, std::string>& parts);

struct MsgFixture {
    std::string from_name, from_address, to, subject, body;
    std::uint64_t sent_filetime = 0;
    std::string attachment_name, attachment_bytes;
};
// An Outlook message (OLE compound file) written with libgsf.
std::string msg_of(const MsgFixture& m);

// An OLE compound file of the named streams; a name with "/" puts the stream in storages.
std::string ole_of(const std::map<std::string, std::string>& streams);

// Whitespace runs as one blank, trimmed: how a text search in the viewer compares texts.
std::string collapsed(const std::string& s);

}  // namespace merid::test
