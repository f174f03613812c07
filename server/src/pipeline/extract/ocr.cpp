/*
 * Recognises page images with Tesseract, turning sideways or upside-down pages upright, and can
 * write the result as a searchable PDF. ocr_pages drives it all: for each image it settles the
 * turn, reads the words with read_words and hands the same engine to PdfSink. The PDF page is made
 * from whatever the engine read last, so the engine must hold the chosen turn at that moment. A
 * mutex lets one run proceed at a time in the process.
 */
#include "pipeline/extract/ocr.hpp"

#include <tesseract/baseapi.h>
#include <tesseract/renderer.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "util/crypto.hpp"

namespace merid::server::pipeline::extract {

namespace fs = std::filesystem;

namespace {

// A word counts as readable from this confidence on (tesseract's 0..100 scale).
constexpr float kReadableConfidence = 60;
// Orientation detection is trusted from this confidence on.
constexpr float kOrientationConfidence = 1.5F;
// Fewer readable words than this on a page that is not blank makes the other turns worth a try.
constexpr int kFewWords = 3;
// A page is blank when fewer than this share of its pixels is dark.
constexpr double kBlankInk = 0.0005;

// ocr_pages holds this for its whole run, the page_image callbacks included, so a callback that
// called ocr_pages again would deadlock.
std::mutex& ocr_mutex() {
    static std::mutex m;
    return m;
}

// Tesseract returns text allocated with new[], which the default deleter of unique_ptr<char> would
// free with plain delete.
struct TextDelete {
    void operator()(char* p) const { delete[] p; }
};
using OwnedText = std::unique_ptr<char, TextDelete>;

// Missing language data raises an error here, before a page is read. Messages from the engine go
// to /dev/null to keep them out of the service's output.
void start(tesseract::TessBaseAPI& api, const char* language, tesseract::PageSegMode mode) {
    if (api.Init(nullptr, language) != 0) {
        throw std::runtime_error(std::string("OCR cannot start: the tesseract language data \"") +
                                 language + "\" is not installed");
    }
    api.SetVariable("debug_file", "/dev/null");
    api.SetPageSegMode(mode);
}

// Counts bytes, not characters: each byte of a multi-byte UTF-8 character adds one, so "é" alone
// gives 2.
int alnum_count(const std::string& w) {
    int n = 0;
    for (unsigned char ch : w)
        if (std::isalnum(ch) || ch >= 0x80) ++n;
    return n;
}

// The recognised words of the image now set on `api`, laid out as page text.
OcrPage read_words(tesseract::TessBaseAPI& api) {
    OcrPage page;
    // A failed recognition yields a page without words, not an exception, so one bad page does not
    // end the run.
    if (api.Recognize(nullptr) != 0) return page;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return page;
    do {
        OwnedText raw(it->GetUTF8Text(tesseract::RIL_WORD));
        // `continue` in a do-while goes to the condition, so the iterator still moves on to the
        // next word.
        if (!raw || raw.get()[0] == '\0') continue;
        const std::string word(raw.get());
        if (!page.text.empty()) {
            if (it->IsAtBeginningOf(tesseract::RIL_PARA)) {
                page.text += "\n\n";
            } else if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                page.text += '\n';
            } else {
                page.text += ' ';
            }
        }
        page.text += word;
        const float conf = it->Confidence(tesseract::RIL_WORD);
        page.word_confidences.push_back(conf);
        // Asking for two letters or digits keeps specks read as "|" or "-" from counting as
        // readable, however confident the engine is.
        if (conf >= kReadableConfidence && alnum_count(word) >= 2) ++page.readable_words;
    } while (it->Next(tesseract::RIL_WORD));
    return page;
}

double mean_of(const std::vector<float>& v) {
    if (v.empty()) return 0;
    double sum = 0;
    for (float f : v) sum += f;
    return sum / static_cast<double>(v.size());
}

// Readable words decide first and mean confidence breaks a tie. A full tie returns false, so the
// turn already kept stays.
bool better(const OcrPage& a, const OcrPage& b) {
    if (a.readable_words != b.readable_words) return a.readable_words > b.readable_words;
    return mean_of(a.word_confidences) > mean_of(b.word_confidences);
}

// The image turned clockwise by `degrees` (a multiple of 90).
PixPtr turned(Pix* pix, int degrees) {
    // Brings negative and large angles into 0 to 3 quarter turns: -90 gives 3 and 450 gives 1.
    // With no turn, pixClone only adds a reference, so both handles share the same pixels.
    const int quads = ((degrees / 90) % 4 + 4) % 4;
    return PixPtr(quads == 0 ? pixClone(pix) : pixRotateOrth(pix, quads));
}

// The clockwise turn that sets the page upright, as orientation detection sees it; nothing when
// it is unsure.
std::optional<int> upright_turn(tesseract::TessBaseAPI& osd, Pix* pix) {
    osd.SetImage(pix);
    int orient_deg = 0;
    float orient_conf = 0;
    const char* script = nullptr;
    float script_conf = 0;
    const bool ok = osd.DetectOrientationScript(&orient_deg, &orient_conf, &script, &script_conf);
    // Drops the image and results of this page, so nothing carries over to the next.
    osd.Clear();
    if (!ok || orient_conf < kOrientationConfidence) return std::nullopt;
    // orient_deg is how far the page was turned clockwise; turning it back sets it upright.
    return (360 - orient_deg) % 360;
}

// Wraps Tesseract's PDF renderer, which can only write to a file, and hands the finished document
// back as bytes. Call add once for each page in order, then finish once; after that the renderer
// is gone and add must not be called.
class PdfSink {
public:
    PdfSink(const char* datadir)
        : base_(fs::temp_directory_path() / ("merid-ocr-" + util::random_token(8))),
          renderer_(std::make_unique<tesseract::TessPDFRenderer>(base_.c_str(), datadir, false)) {
        if (!renderer_->happy() || !renderer_->BeginDocument("")) {
            throw std::runtime_error("OCR cannot write its searchable PDF");
        }
    }
    ~PdfSink() {
        // The renderer goes first so the file is closed before it is removed. The error_code form
        // keeps a failed removal from throwing out of a destructor.
        renderer_.reset();
        std::error_code ec;
        fs::remove(file(), ec);
    }
    PdfSink(const PdfSink&) = delete;
    PdfSink& operator=(const PdfSink&) = delete;

    void add(tesseract::TessBaseAPI& api) {
        if (!renderer_->AddImage(&api)) throw std::runtime_error("OCR could not add a page");
    }
    std::string finish() {
        renderer_->EndDocument();
        // Without this, data still buffered by the renderer could be absent from what is read
        // below.
        renderer_.reset();  // closes the file
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    fs::path file() const { return fs::path(base_.string() + ".pdf"); }
    // Has no extension, because the renderer adds ".pdf" itself. It must stay declared before
    // renderer_, whose construction uses it.
    fs::path base_;
    std::unique_ptr<tesseract::TessPDFRenderer> renderer_;
};

}  // namespace

void prepare_ocr_environment() {
    static std::once_flag once;
    // OpenMP reads its limit when its runtime starts, so this has to run before the first
    // recognition.
    std::call_once(once, [] {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        setMsgSeverity(L_SEVERITY_ERROR);
    });
}

// Reduces the image to black and white at grey level 128 and compares the share of dark pixels
// with kBlankInk. A page of 2480 by 3508 pixels is blank with up to 4,349 dark ones. A null image,
// or one that cannot be converted, counts as blank.
bool is_blank_image(Pix* pix) {
    if (!pix) return true;
    PixPtr gray(pixConvertTo8(pix, 0));
    if (!gray) return true;
    PixPtr mono(pixConvertTo1(gray.get(), 128));
    if (!mono) return true;
    l_int32 dark = 0;
    pixCountPixels(mono.get(), &dark, nullptr);
    const double area = static_cast<double>(pixGetWidth(mono.get())) * pixGetHeight(mono.get());
    return area <= 0 || dark / area < kBlankInk;
}

OcrRun ocr_pages(int page_count, const std::function<PixPtr(int)>& page_image, bool rendition) {
    prepare_ocr_environment();
    std::lock_guard lock(ocr_mutex());
    tesseract::TessBaseAPI reader;
    start(reader, "eng", tesseract::PSM_AUTO);
    tesseract::TessBaseAPI osd;
    start(osd, "osd", tesseract::PSM_OSD_ONLY);
    std::unique_ptr<PdfSink> sink;
    // The renderer needs the engine's data directory, which is known only after start has
    // initialised `reader`.
    if (rendition) sink = std::make_unique<PdfSink>(reader.GetDatapath());

    OcrRun run;
    for (int i = 0; i < page_count; ++i) {
        // Asked for once for each index, in ascending order. read_image relies on that, as it
        // moves its only image out on the call.
        PixPtr pix = page_image(i);
        if (!pix) throw std::runtime_error("a page image could not be made");
        // Images without a stated resolution report 0; a plausible value is set because Tesseract
        // judges text size by it.
        if (pixGetXRes(pix.get()) < 70 || pixGetYRes(pix.get()) < 70) {
            pixSetResolution(pix.get(), kOcrDpi, kOcrDpi);
        }
        OcrPage page;
        PixPtr upright;
        if (is_blank_image(pix.get())) {
            upright = PixPtr(pixClone(pix.get()));
            // Blank pages are read as well, since the renderer needs a recognised page and the PDF
            // must keep the same page count as the input.
            reader.SetImage(upright.get());
            page = read_words(reader);
            page.blank = true;
        } else {
            const auto turn = upright_turn(osd, pix.get());
            upright = turned(pix.get(), turn.value_or(0));
            reader.SetImage(upright.get());
            page = read_words(reader);
            page.rotation = turn.value_or(0);
            // The other turns cost three more recognitions, so they are tried only when detection
            // was unsure and the upright reading found next to nothing.
            if (!turn && page.readable_words < kFewWords) {
                bool last_kept = false;
                for (int degrees : {90, 180, 270}) {
                    auto candidate = turned(pix.get(), degrees);
                    reader.SetImage(candidate.get());
                    auto tried = read_words(reader);
                    // Ends up true only if 270, the last turn tried, won. If 90 won and the later
                    // two lost, `reader` holds the results for 270 and the kept image has to be
                    // read again.
                    last_kept = better(tried, page);
                    if (last_kept) {
                        tried.rotation = degrees;
                        page = std::move(tried);
                        upright = std::move(candidate);
                    }
                }
                if (!last_kept) {
                    reader.SetImage(upright.get());
                    read_words(reader);  // the kept turn's results, for the rendition
                }
            }
        }
        if (sink) sink->add(reader);
        run.pages.push_back(std::move(page));
    }
    if (sink) run.rendition = sink->finish();
    return run;
}

// Weights by word, not by page: one word at 90 and three at 50 give 240 / 4 = 60, returned as 0.6.
// Without words there is no value, which keeps "nothing read" apart from a confidence of zero.
std::optional<double> mean_word_confidence(const std::vector<OcrPage>& pages) {
    double sum = 0;
    std::size_t n = 0;
    for (const auto& p : pages) {
        for (float c : p.word_confidences) sum += c;
        n += p.word_confidences.size();
    }
    if (n == 0) return std::nullopt;
    return sum / static_cast<double>(n) / 100.0;
}

}  // namespace merid::server::pipeline::extract
