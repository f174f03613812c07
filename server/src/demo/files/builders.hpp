#pragma once
// Files of every format the service accepts, built in code: PDFs (with a text layer, a page
// image only, or a password), page images rendered from a PDF, PNG, JPEG and multi-page TIFF
// images, Word packages and Outlook messages. The demo seed files them as case documents and
// the extraction tests read them; the same bytes come out of the same input.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pipeline/extract/pix.hpp"

namespace merid::server::demo::files {

using pipeline::extract::PixPtr;

// A PDF of one page `width` × `height` points with the lines set in 18 pt Helvetica.
std::string text_pdf(const std::vector<std::string>& lines, double width = 432,
                     double height = 216);

// A PDF whose one page is the PNG image, without any text layer (a scan); with `first_lines`, a
// text page set like text_pdf comes first.
std::string image_pdf(const std::string& png, double width, double height,
                      const std::vector<std::string>& first_lines = {});

// A PDF of the PNG images, one a page of `width` × `height` points, without any text layer.
std::string image_pdf(const std::vector<std::string>& pngs, double width, double height);

// The text_pdf page, locked with `password` (it cannot be opened without it).
std::string password_pdf(const std::vector<std::string>& lines, const std::string& password);

// Page `index` (from 0) of the PDF as a grey image at `dpi`.
PixPtr render_page(const std::string& pdf, int index = 0, int dpi = 300);

std::string png_bytes(Pix* pix);
std::string jpeg_bytes(Pix* pix, int quality = 85);
std::string multipage_tiff(const std::vector<Pix*>& frames);

// A ZIP archive of the named parts (deflated), every part dated 2024-01-01 so the bytes depend
// on the parts alone.
std::string zip_of(const std::map<std::string, std::string>& parts);

// A Word package whose body is the paragraphs (XML special characters are escaped).
std::string docx_of(const std::vector<std::string>& paragraphs);

struct MsgFile {
    std::string from_name, from_address, to, subject, body;
    std::uint64_t sent_filetime = 0;  // 100 ns ticks since 1601-01-01 UTC
    std::string attachment_name, attachment_bytes;
};
// An Outlook message (OLE compound file) written with libgsf; the plain-text properties only.
std::string msg_of(const MsgFile& m);

// An OLE compound file of the named streams; a name with "/" puts the stream in storages.
std::string ole_of(const std::map<std::string, std::string>& streams);

// The FILETIME (100 ns ticks since 1601-01-01 UTC) of a time in seconds since 1970.
std::uint64_t filetime_of(std::int64_t unix_seconds);

}  // namespace merid::server::demo::files
