/*
 * Hands the bytes of a file to the reader for the given format and returns what that reader
 * yields. The format is taken as told and not checked again here. An empty file and an unknown
 * format end in Unreadable, each with its own message.
 */
#include "pipeline/extract/extract.hpp"

#include "pipeline/extract/doc.hpp"
#include "pipeline/extract/docx.hpp"
#include "pipeline/extract/image.hpp"
#include "pipeline/extract/msg.hpp"
#include "pipeline/extract/pdf.hpp"

namespace merid::server::pipeline::extract {

Extraction extract_file(std::string_view bytes, Format format, bool force_ocr) {
    switch (format) {
        case Format::Pdf:
            return read_pdf(bytes, force_ocr);
        case Format::Png:
        case Format::Jpeg:
        case Format::Tiff:
            return read_image(bytes, format);
        case Format::Docx:
            return read_docx(bytes);
        case Format::Doc:
            return read_doc(bytes);
        case Format::Msg:
            return read_msg(bytes);
        case Format::Text: {
            Extraction out;
            // Plain text becomes page 1 as a whole; form feeds in it do not split it.
            out.pages.push_back({1, std::string(bytes)});
            return out;
        }
        case Format::Empty:
            throw Unreadable("The file is empty (0 bytes). Upload the original file again.");
        case Format::Unknown:
            // Leaves the switch for the general message below, where a value outside the enum
            // would end as well.
            break;
    }
    throw Unreadable(
        "The file is not a PDF, image, Word document or Outlook message that can be read, "
        "whatever its name says. Upload it as PDF, PNG, JPEG, TIFF, DOC, DOCX or MSG.");
}

// Narrower than what extract_file() reads: plain text can be read but is not accepted. A format
// added to the enum is refused until it is listed here.
bool is_accepted_format(Format f) {
    switch (f) {
        case Format::Pdf:
        case Format::Png:
        case Format::Jpeg:
        case Format::Tiff:
        case Format::Docx:
        case Format::Doc:
        case Format::Msg:
            return true;
        default:
            return false;
    }
}

}  // namespace merid::server::pipeline::extract
