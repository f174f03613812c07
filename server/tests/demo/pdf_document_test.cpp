#include "pdf/pdf_document.hpp"

#include <gtest/gtest.h>

namespace merid::server::pdf {
namespace {

// libharu reports failures through a callback; they must surface as exceptions, and the
// document must stay usable afterwards.
TEST(PdfDocument, LibharuFailuresBecomeExceptions) {
    PdfDocument pdf;
    EXPECT_THROW(pdf.set_creation_date(2023, 13, 40), PdfError);
    HPDF_Page page = pdf.add_letter_page();
    EXPECT_THROW(pdf.draw_line(page, 0, 0, 10, 10, -1.0), PdfError);
    pdf.draw_text(page, FontFace::Serif, 11, 72, 700, "still writable");
    EXPECT_TRUE(pdf.bytes().starts_with("%PDF-"));
}

TEST(PdfDocument, MeasuresStandardFontWidths) {
    PdfDocument pdf;
    // Courier advances 600/1000 em per glyph.
    EXPECT_DOUBLE_EQ(pdf.text_width(FontFace::Mono, 10, "abcde"), 30.0);
    EXPECT_GT(pdf.text_width(FontFace::SerifBold, 11, "WWW"),
              pdf.text_width(FontFace::Serif, 11, "iii"));
    EXPECT_EQ(pdf.text_width(FontFace::Sans, 9, ""), 0.0);
}

}  // namespace
}  // namespace merid::server::pdf
