#pragma once
// Optical character recognition of page images with tesseract. One recognition runs at a time in
// the process, on one thread (OMP_THREAD_LIMIT=1), so OCR never starves the service.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/extract/pix.hpp"

namespace merid::server::pipeline::extract {

// Pages are rendered and read at this resolution when their source does not say otherwise.
constexpr int kOcrDpi = 300;

struct OcrPage {
    std::string text;  // words separated by a blank, lines by "\n", blocks by a blank line
    std::vector<float> word_confidences;  // 0..100, one per word
    int readable_words = 0;               // words tesseract is fairly sure of
    bool blank = false;                   // no marks on the page at all
    int rotation = 0;                     // clockwise degrees the page was turned to read upright
};

struct OcrRun {
    std::vector<OcrPage> pages;
    // A PDF of the upright page images with the recognised words as an invisible text layer
    // (tesseract's PDF renderer); empty unless asked for.
    std::string rendition;
};

// Sets OCR's process-wide settings (one OpenMP thread, quiet image library). Call before other
// threads start; ocr_pages calls it too, to no effect after the first time.
void prepare_ocr_environment();

// Reads `page_count` pages, asking `page_image(i)` for the i-th (0-based) image in turn so that
// only one page is held at a time. Throws std::runtime_error when tesseract cannot start (its
// language data is missing).
OcrRun ocr_pages(int page_count, const std::function<PixPtr(int)>& page_image, bool rendition);

// Mean of all word confidences of the pages, 0..1; nothing when no words were read.
std::optional<double> mean_word_confidence(const std::vector<OcrPage>& pages);

// True when the image holds no marks: (almost) no dark pixels once thresholded.
bool is_blank_image(Pix* pix);

}  // namespace merid::server::pipeline::extract
