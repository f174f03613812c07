/*
 * Wraps one libharu document: pages, text, lines and images go in, and bytes() returns the
 * serialised file. A failure can show up in the record filled by on_error or in a returned status,
 * so check() looks at both and turns either into a PdfError. Calls that return a handle instead of
 * a status use check() with its default argument and then test the handle for null. Coordinates
 * are in points, measured from the lower-left corner of the page.
 */
#include "pdf/pdf_document.hpp"

#include <algorithm>
#include <cstdio>

namespace merid::server::pdf {
namespace {

const char* base_font_name(FontFace face) {
    switch (face) {
        case FontFace::Serif:
            return "Times-Roman";
        case FontFace::SerifBold:
            return "Times-Bold";
        case FontFace::SerifItalic:
            return "Times-Italic";
        case FontFace::Sans:
            return "Helvetica";
        case FontFace::SansBold:
            return "Helvetica-Bold";
        case FontFace::Mono:
            return "Courier";
        case FontFace::MonoBold:
            return "Courier-Bold";
    }
    return "Times-Roman";
}

}  // namespace

void PdfDocument::on_error(HPDF_STATUS error, HPDF_STATUS detail, void* user_data) {
    // The first error wins, because later ones are often consequences of it. check() clears the
    // record, which arms it for the next failure.
    auto* record = static_cast<ErrorRecord*>(user_data);
    if (record->error == 0) {
        record->error = error;
        record->detail = detail;
    }
}

PdfDocument::PdfDocument() : errors_(std::make_unique<ErrorRecord>()) {
    // libharu keeps this record pointer for the life of the document. errors_ is declared before
    // doc_, so it is destroyed after it and the callback never sees a dead record.
    doc_.reset(HPDF_New(&PdfDocument::on_error, errors_.get()));
    if (!doc_) throw PdfError("libharu could not create a document");
    check("set compression", HPDF_SetCompressionMode(doc_.get(), HPDF_COMP_ALL));
}

void PdfDocument::check(const char* what, HPDF_STATUS status) {
    // With the default status this tests the record alone, which is how handle-returning calls are
    // checked.
    if (errors_->error == 0 && status == HPDF_OK) return;
    char message[160];
    std::snprintf(message, sizeof message, "libharu failed to %s: error 0x%04X detail %u", what,
                  static_cast<unsigned>(errors_->error != 0 ? errors_->error : status),
                  static_cast<unsigned>(errors_->detail));
    // libharu holds its error state until it is reset. The message is built first because the
    // record is wiped here too.
    HPDF_ResetError(doc_.get());
    *errors_ = ErrorRecord{};
    throw PdfError(message);
}

HPDF_Font PdfDocument::font(FontFace face) {
    // The enum value is the index, so a new FontFace needs a larger fonts_ and a case in
    // base_font_name. A failed load leaves the slot null, and the next call tries again.
    auto& slot = fonts_[static_cast<int>(face)];
    if (slot == nullptr) {
        slot = HPDF_GetFont(doc_.get(), base_font_name(face), "WinAnsiEncoding");
        check("load a standard font");
        if (slot == nullptr) throw PdfError("libharu returned no font");
    }
    return slot;
}

double PdfDocument::text_width(FontFace face, double size, std::string_view text) {
    if (text.empty()) return 0.0;
    const HPDF_TextWidth width =
        HPDF_Font_TextWidth(font(face), reinterpret_cast<const HPDF_BYTE*>(text.data()),
                            static_cast<HPDF_UINT>(text.size()));
    check("measure text");
    // Glyph widths come in thousandths of the font size: ten Courier characters of 600 units at 9
    // points give 6000 * 9 / 1000 = 54 points.
    return static_cast<double>(width.width) * size / 1000.0;
}

HPDF_Page PdfDocument::add_letter_page() {
    HPDF_Page page = HPDF_AddPage(doc_.get());
    check("add a page");
    if (page == nullptr) throw PdfError("libharu returned no page");
    check("size a page", HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT));
    return page;
}

HPDF_Page PdfDocument::add_image_page(std::string_view image, bool jpeg) {
    const auto* data = reinterpret_cast<const HPDF_BYTE*>(image.data());
    const auto size = static_cast<HPDF_UINT>(image.size());
    // Loading comes before add_letter_page, so unreadable bytes leave no blank page behind.
    HPDF_Image img = jpeg ? HPDF_LoadJpegImageFromMem(doc_.get(), data, size)
                          : HPDF_LoadPngImageFromMem(doc_.get(), data, size);
    check("load an image");
    if (img == nullptr) throw PdfError("libharu could not read the image");
    HPDF_Page page = add_letter_page();
    const double w = HPDF_Image_GetWidth(img), h = HPDF_Image_GetHeight(img);
    if (w <= 0 || h <= 0) throw PdfError("the image has no size");
    const double box_w = 612 - 72, box_h = 792 - 72;
    // The 1.0 prevents enlarging. A 1080 x 720 image gets min(1, 540/1080, 720/720) = 0.5 and is
    // drawn 540 x 360 at (36, 216).
    const double scale = std::min({1.0, box_w / w, box_h / h});
    const double dw = w * scale, dh = h * scale;
    check("draw an image",
          HPDF_Page_DrawImage(page, img, static_cast<HPDF_REAL>((612 - dw) / 2),
                              static_cast<HPDF_REAL>((792 - dh) / 2), static_cast<HPDF_REAL>(dw),
                              static_cast<HPDF_REAL>(dh)));
    return page;
}

void PdfDocument::draw_text(HPDF_Page page, FontFace face, double size, double x, double y,
                            std::string_view text) {
    const std::string owned(text);  // libharu wants a terminated string
    // Font selection and output must sit between BeginText and EndText. TextOut stops at a zero
    // byte while text_width counts the full length, so text must not contain one.
    check("begin text", HPDF_Page_BeginText(page));
    check("set font", HPDF_Page_SetFontAndSize(page, font(face), static_cast<HPDF_REAL>(size)));
    check("draw text", HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y),
                                         owned.c_str()));
    check("end text", HPDF_Page_EndText(page));
}

void PdfDocument::draw_line(HPDF_Page page, double x1, double y1, double x2, double y2,
                            double width) {
    check("set line width", HPDF_Page_SetLineWidth(page, static_cast<HPDF_REAL>(width)));
    check("move", HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(y1)));
    check("line", HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(y2)));
    // Stroke paints the path and also ends it; text cannot be started on the page while a path is
    // open.
    check("stroke", HPDF_Page_Stroke(page));
}

void PdfDocument::set_title(const std::string& title) {
    check("set the title", HPDF_SetInfoAttr(doc_.get(), HPDF_INFO_TITLE, title.c_str()));
}

void PdfDocument::set_creation_date(int year, int month, int day) {
    HPDF_Date date{};
    date.year = year;
    date.month = month;
    date.day = day;
    // The hour is fixed and the minutes stay zero, so equal dates give equal timestamps, in UTC.
    date.hour = 9;
    date.ind = 'Z';
    check("set the creation date", HPDF_SetInfoDateAttr(doc_.get(), HPDF_INFO_CREATION_DATE, date));
}

std::string PdfDocument::bytes() {
    check("serialise", HPDF_SaveToStream(doc_.get()));
    const HPDF_UINT32 size = HPDF_GetStreamSize(doc_.get());
    check("size the stream");
    std::string out(size, '\0');
    HPDF_UINT32 read = size;
    // Reading starts at the stream's current position, so it is moved back to the beginning first.
    check("rewind the stream", HPDF_ResetStream(doc_.get()));
    check("read the stream",
          HPDF_ReadFromStream(doc_.get(), reinterpret_cast<HPDF_BYTE*>(out.data()), &read));
    // read goes in as the buffer capacity and comes back as the number of bytes delivered.
    out.resize(read);
    return out;
}

}  // namespace merid::server::pdf
