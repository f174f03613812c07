/*
 * Extracts the text of a PDF page by page and falls back to OCR for pages whose own text is
 * unusable. read_pdf first walks all pages, noting the 0-based indexes that need OCR, then hands
 * ocr_pages a callback that renders those pages on demand, and finally writes the recognised text
 * back through the same index list. That list ties everything together: its order links OCR
 * results to page numbers and tells spliced which pages of the original to replace.
 */
#include "pipeline/extract/pdf.hpp"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "pipeline/extract/ocr.hpp"
#include "pipeline/extract/spawn.hpp"

namespace merid::server::pipeline::extract {

namespace {

// A page larger than this many pixels on a side at kOcrDpi is rendered at a lower resolution.
constexpr double kMaxSidePixels = 7000;

// Bytes from 0x80 up count as text because they belong to non-ASCII characters in UTF-8, so a page
// in Greek or Chinese passes. A page with only blanks and ASCII punctuation does not.
bool has_letters_or_digits(const std::string& s) {
    return std::any_of(s.begin(), s.end(),
                       [](unsigned char c) { return std::isalnum(c) || c >= 0x80; });
}

PixPtr render_page(const poppler::page& page) {
    const auto box = page.page_rect();
    const double side_points = std::max(box.width(), box.height());
    double dpi = kOcrDpi;
    // Page sizes are in points, 72 to the inch. A side of 792 points gives 3300 pixels at 300 dpi
    // and is left alone; 7200 points would give 30000, so the resolution drops to 7000 * 72 / 7200
    // = 70 dpi.
    if (side_points / 72.0 * dpi > kMaxSidePixels) dpi = kMaxSidePixels * 72.0 / side_points;
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const auto img = renderer.render_page(&page, dpi, dpi);
    if (!img.is_valid()) return nullptr;
    PixPtr pix(pixCreate(img.width(), img.height(), 8));
    if (!pix) return nullptr;
    const int wpl = pixGetWpl(pix.get());
    l_uint32* data = pixGetData(pix.get());
    for (int y = 0; y < img.height(); ++y) {
        const auto* row =
            reinterpret_cast<const unsigned char*>(img.const_data()) + y * img.bytes_per_row();
        l_uint32* line = data + y * wpl;
        // Leptonica packs pixels into 32-bit words, and the macro picks the right byte for the
        // machine's byte order. Copying whole rows with memcpy would scramble pixels on
        // little-endian hosts. The strides differ too: wpl counts words, bytes_per_row counts
        // bytes.
        for (int x = 0; x < img.width(); ++x) SET_DATA_BYTE(line, x, row[x]);
    }
    const int res = static_cast<int>(dpi + 0.5);
    pixSetResolution(pix.get(), res, res);
    return pix;
}

// The PDF with its scanned pages (0-based `scanned`, in order) replaced by the pages of `ocr`, a
// rendition of exactly those pages; "" when qpdf cannot put them together.
std::string spliced(std::string_view original, const std::string& ocr,
                    const std::vector<int>& scanned, int page_count) {
    const TempFile source(original, ".pdf");
    const TempFile layer(ocr, ".pdf");
    const TempFile result("", ".pdf");
    std::vector<std::string> argv{"/usr/bin/qpdf", source.path(), "--pages"};
    std::size_t next_scanned = 0;
    for (int i = 0; i < page_count; ++i) {
        // One cursor is enough because `scanned` is ascending. For 3 pages with scanned = {1}, the
        // arguments become source 1, layer 1, source 3; qpdf numbers pages from 1, so the
        // incremented cursor is already the layer's page number.
        const bool is_scan = next_scanned < scanned.size() && scanned[next_scanned] == i;
        argv.push_back(is_scan ? layer.path().string() : source.path().string());
        argv.push_back(std::to_string(is_scan ? static_cast<int>(++next_scanned) : i + 1));
    }
    argv.push_back("--");
    argv.push_back(result.path());
    const auto run = run_program(argv);
    // qpdf exits 3 when it wrote the file with warnings.
    if (run.exit_code != 0 && run.exit_code != 3) return {};
    return result.read();
}

}  // namespace

Extraction read_pdf(std::string_view bytes, bool force_ocr) {
    // Poppler reads from the caller's buffer without copying it, so `bytes` must stay valid as
    // long as `doc` does, including during the OCR callback below.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!doc) {
        throw Unreadable(
            "The PDF is damaged and cannot be opened. Re-export or re-scan it and upload the new "
            "file.");
    }
    if (doc->is_locked()) {
        throw Unreadable(
            "The PDF is password-protected. Remove the password (print to PDF or save an "
            "unprotected copy) and upload that file.");
    }
    Extraction out;
    std::vector<int> need_ocr;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        PageText pt;
        pt.page = i + 1;
        // A page poppler cannot create keeps its place with empty text and therefore joins the OCR
        // list.
        if (p) {
            auto utf8 = p->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
            pt.text.assign(utf8.begin(), utf8.end());
        }
        if (force_ocr || !has_letters_or_digits(pt.text)) {
            pt.text.clear();
            need_ocr.push_back(i);
        }
        out.pages.push_back(std::move(pt));
    }
    if (out.pages.empty()) {
        throw Unreadable("The PDF has no pages. Check the file and upload a complete copy.");
    }
    if (need_ocr.empty()) return out;

    const bool all_scanned = need_ocr.size() == out.pages.size();
    // The callback's k is a position in need_ocr, not a page index: with need_ocr = {2, 5}, k = 1
    // renders page index 5.
    auto run = ocr_pages(
        static_cast<int>(need_ocr.size()),
        [&](int k) {
            std::unique_ptr<poppler::page> p(
                doc->create_page(need_ocr[static_cast<std::size_t>(k)]));
            return p ? render_page(*p) : nullptr;
        },
        true);
    for (std::size_t k = 0; k < need_ocr.size(); ++k) {
        const auto& page = run.pages[k];
        if (page.blank) ++out.blank_pages;
        // Without a readable word the page's text stays empty, so stray marks misread as
        // characters do not become document text.
        if (page.readable_words > 0)
            out.pages[static_cast<std::size_t>(need_ocr[k])].text = page.text;
    }
    out.ocr_pages = static_cast<int>(need_ocr.size());
    out.ocr_confidence = mean_word_confidence(run.pages);
    // When every page was scanned, the OCR rendition already holds them all in order and needs no
    // splicing. If splicing fails the rendition is empty, but the extracted text is still
    // returned.
    out.rendition = all_scanned ? std::move(run.rendition)
                                : spliced(bytes, run.rendition, need_ocr, doc->pages());
    return out;
}

}  // namespace merid::server::pipeline::extract
