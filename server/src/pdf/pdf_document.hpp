#pragma once

#include <hpdf.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace merid::server::pdf {

class PdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The standard PDF fonts the renderer uses; all with WinAnsi encoding.
enum class FontFace { Serif, SerifBold, SerifItalic, Sans, SansBold, Mono, MonoBold };

// One libharu document. libharu reports failures through a C callback; the callback only
// records them (unwinding through C frames is not safe) and every call here checks the record
// and throws PdfError. Text arguments are WinAnsi bytes (see to_winansi).
class PdfDocument {
public:
    PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    HPDF_Font font(FontFace face);
    // Advance width of WinAnsi text in points.
    double text_width(FontFace face, double size, std::string_view text);

    HPDF_Page add_letter_page();
    // A letter page holding the PNG or JPEG image, centred and scaled to fit within half-inch
    // margins (never enlarged). Throws PdfError for bytes libharu cannot read.
    HPDF_Page add_image_page(std::string_view image, bool jpeg);
    void draw_text(HPDF_Page page, FontFace face, double size, double x, double y,
                   std::string_view text);
    void draw_line(HPDF_Page page, double x1, double y1, double x2, double y2, double width);

    void set_title(const std::string& title);
    void set_creation_date(int year, int month, int day);

    // Serialises the document.
    std::string bytes();

private:
    struct ErrorRecord {
        HPDF_STATUS error = 0;
        HPDF_STATUS detail = 0;
    };
    struct Free {
        void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
    };

    static void on_error(HPDF_STATUS error, HPDF_STATUS detail, void* user_data);
    void check(const char* what, HPDF_STATUS status = HPDF_OK);

    std::unique_ptr<ErrorRecord> errors_;
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, Free> doc_;
    HPDF_Font fonts_[7] = {};
};

}  // namespace merid::server::pdf
