/*
 * Reads a PDF's text layer with poppler and returns one entry per page in document order, throwing
 * if the file cannot be opened or is locked.
 */
#include "pipeline/pdf_text.hpp"

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>
#include <stdexcept>

namespace merid::server::pipeline {

std::vector<PageText> pdf_pages(std::string_view bytes) {
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!doc) throw std::runtime_error("the file is not a readable PDF");
    if (doc->is_locked()) throw std::runtime_error("the PDF is encrypted");
    std::vector<PageText> pages;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        PageText pt;
        pt.page = i + 1;
        // A page poppler cannot load still gets an entry, with empty text, so the number of
        // entries equals the page count and later pages keep their numbers.
        if (p) {
            auto utf8 = p->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
            pt.text.assign(utf8.begin(), utf8.end());
        }
        pages.push_back(std::move(pt));
    }
    return pages;
}

}  // namespace merid::server::pipeline
