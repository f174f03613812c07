/*
 * Turns one stored document into PDF bytes by the format detected in its content, not by its name
 * or content type. PDFs pass through unchanged, images become pages, and formats handled as text
 * are typeset from the text already in the database. A document that cannot be converted yields no
 * bytes and a reason that can be shown to a user, so one bad file need not stop the caller's work
 * on the others.
 */
#include "exhibits/sources.hpp"

#include <cstdlib>
#include <memory>
#include <vector>

#include "pdf/pdf_document.hpp"
#include "pdf/typesetter.hpp"
#include "pdf/winansi.hpp"
#include "pipeline/extract/format.hpp"
#include "pipeline/extract/pix.hpp"

namespace merid::server::exhibits {

namespace {

using pipeline::extract::Format;
using pipeline::extract::PixPtr;

constexpr int kMaxFrames = 500;

// Leptonica returns the PNG buffer as C heap memory, which has to go back through free and not
// delete.
struct FreeBytes {
    void operator()(l_uint8* p) const { std::free(p); }
};

// The frames of a TIFF as PNG files.
std::vector<std::string> tiff_frames_as_png(std::string_view bytes) {
    std::vector<std::string> out;
    const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
    std::size_t offset = 0;
    // Offset 0 means both "start at the first frame" and, after a read, "no more frames", so the
    // test must come after the read. A frame that fails ends the loop but keeps those before it;
    // if the first fails, the result is empty and exhibit_pdf reports the file as unreadable.
    do {
        PixPtr frame(pixReadMemFromMultipageTiff(data, bytes.size(), &offset));
        if (!frame) break;
        l_uint8* png = nullptr;
        size_t size = 0;
        if (pixWriteMemPng(&png, &size, frame.get(), 0) != 0 || png == nullptr) break;
        // Takes ownership before the copy, which may throw, so the buffer is freed either way.
        const std::unique_ptr<l_uint8, FreeBytes> owned(png);
        out.emplace_back(reinterpret_cast<const char*>(png), size);
    } while (offset != 0 && static_cast<int>(out.size()) < kMaxFrames);
    return out;
}

// The text as running paragraphs: blank lines part them, single line breaks stay.
std::string typeset_text(const std::string& name, const std::string& text) {
    pdf::DocumentFrame frame;
    frame.title = pdf::fit_winansi(name);
    frame.footer_left = pdf::fit_winansi(name.substr(0, 80));
    pdf::BlockList b;
    b.heading(pdf::fit_winansi(name));
    std::string para;
    std::size_t start = 0;
    const std::string clean = pdf::fit_winansi(text);
    // For "a\nb\n\nc" the paragraph grows to "a\nb", the empty line emits it, and "c" is left for
    // the call after the loop. A line of spaces alone counts as empty, and several in a row add no
    // empty paragraphs.
    while (start <= clean.size()) {
        auto end = clean.find('\n', start);
        if (end == std::string::npos) end = clean.size();
        const auto line = clean.substr(start, end - start);
        if (line.find_first_not_of(' ') == std::string::npos) {
            if (!para.empty()) b.para(para);
            para.clear();
        } else {
            if (!para.empty()) para.push_back('\n');
            para += line;
        }
        start = end + 1;
    }
    if (!para.empty()) b.para(para);
    return pdf::typeset(frame, b.blocks()).bytes;
}

}  // namespace

// The reason is written only when nothing is returned, so callers should read it only then.
std::optional<std::string> exhibit_pdf(store::Connection& c, const documents::FileStore& files,
                                       const ExhibitSource& source, const std::string& name,
                                       std::string& reason) {
    auto bytes = files.read(source.sha256);
    if (!bytes) {
        reason = "The stored file is missing.";
        return std::nullopt;
    }
    const auto format = pipeline::extract::detect_format(*bytes);
    try {
        switch (format) {
            case Format::Pdf:
                return bytes;
            case Format::Png:
            case Format::Jpeg: {
                pdf::PdfDocument doc;
                doc.add_image_page(*bytes, format == Format::Jpeg);
                return doc.bytes();
            }
            case Format::Tiff: {
                const auto frames = tiff_frames_as_png(*bytes);
                // Leaves the switch and reaches the general "could not be read" reason, as an
                // exception from a conversion does.
                if (frames.empty()) break;
                pdf::PdfDocument doc;
                for (const auto& png : frames) doc.add_image_page(png, false);
                return doc.bytes();
            }
            case Format::Docx:
            case Format::Doc:
            case Format::Msg:
            case Format::Text: {
                const auto text = extracted_text(c, source.id);
                // Text made only of white space counts as missing, which avoids binding a page
                // with nothing but a heading.
                if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) {
                    reason = "Its text has not been extracted yet.";
                    return std::nullopt;
                }
                return typeset_text(name, *text);
            }
            default:
                reason = "This kind of file cannot be bound into a PDF.";
                return std::nullopt;
        }
    } catch (const std::exception&) {
    }
    reason = "The file could not be read.";
    return std::nullopt;
}

}  // namespace merid::server::exhibits
