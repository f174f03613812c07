// Document ingestion benchmark program (bench/run ingest, bench/ingest/run):
//   merid-bench-ingest text-pdf OUT PAGES    a text PDF of PAGES letter pages (the demo's writer)
//   merid-bench-ingest scan-pdf OUT PAGES    the same kind of pages rendered at 300 dpi and
//                                            wrapped as an image-only PDF (no text layer)
//   merid-bench-ingest extract FILE [RUNS]   the service's PDF extraction (read_pdf) on FILE,
//                                            RUNS times; one RESULT line per run
//   merid-bench-ingest hash FILE             the service's SHA-256 of an upload (util::Sha256)
//                                            over FILE in the upload's 256 KiB pieces
#include <hpdf.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/pdf_document.hpp"
#include "pipeline/extract/pdf.hpp"
#include "util/crypto.hpp"

using namespace merid::server;

namespace {

// At this resolution a letter page of 612 x 792 points becomes 2550 x 3300 pixels, about 8.4 MB in
// 8-bit grey before compression.
constexpr double kScanDpi = 300;

// A deterministic stream of plausible litigation prose.
class Prose {
public:
    // Draws random words from the list, capitalises the first and ends with a full stop and a
    // blank. That last blank lets sentences be appended to each other directly and gives
    // lines_of() a place to break.
    std::string sentence() {
        static const char* const words[] = {"the",
                                            "plaintiff",
                                            "scaffold",
                                            "ladder",
                                            "foreman",
                                            "deposition",
                                            "witness",
                                            "testified",
                                            "that",
                                            "site",
                                            "safety",
                                            "harness",
                                            "was",
                                            "not",
                                            "provided",
                                            "on",
                                            "floor",
                                            "building",
                                            "contractor",
                                            "owner",
                                            "Labor",
                                            "Law",
                                            "section",
                                            "violation",
                                            "injury",
                                            "fell",
                                            "from",
                                            "height",
                                            "of",
                                            "feet",
                                            "hospital",
                                            "records",
                                            "show",
                                            "lumbar",
                                            "fracture",
                                            "counsel",
                                            "objected",
                                            "question",
                                            "answer",
                                            "morning",
                                            "superintendent",
                                            "inspection",
                                            "report",
                                            "November",
                                            "Brooklyn",
                                            "and",
                                            "to",
                                            "with",
                                            "during",
                                            "after",
                                            "before",
                                            "general",
                                            "liability",
                                            "insurer",
                                            "policy",
                                            "coverage",
                                            "defendant",
                                            "claims",
                                            "damages"};
        constexpr std::size_t n = sizeof words / sizeof words[0];
        std::string s;
        // The remainder is 0 to 9, so a sentence has 8 to 17 words.
        const int len = 8 + static_cast<int>(next() % 10);
        for (int i = 0; i < len; ++i) {
            std::string w = words[next() % n];
            // toupper() is defined for unsigned char values and EOF, hence the cast before the
            // call.
            if (i == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
            if (!s.empty()) s += ' ';
            s += w;
        }
        return s + ". ";
    }

private:
    // A linear congruential step; the unsigned multiplication wraps modulo 2^64 by design. The low
    // bits of such a generator repeat after short periods, so the shift drops the lower 33 and
    // returns the upper 31.
    std::uint64_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 33;
    }
    // The fixed start value makes each new Prose give the same sentences, so two runs with the
    // same page count and size draw the same text and their timings can be compared.
    std::uint64_t state_ = 0x6d65726964ULL;
};

// Lines of about `width` characters, broken at blanks.
std::vector<std::string> lines_of(Prose& prose, int count, std::size_t width) {
    std::vector<std::string> out;
    std::string text;
    while (static_cast<int>(out.size()) < count) {
        while (text.size() < width * 2) text += prose.sentence();
        // Finds the last blank at or before index width, which the refill above guarantees to be
        // inside the text. With width 99 and that blank at 96, the line is the first 96
        // characters.
        auto cut = text.rfind(' ', width);
        // Without a usable blank the line is cut at full width; a cut at 0 would give an empty
        // line.
        if (cut == std::string::npos || cut == 0) cut = width;
        out.push_back(text.substr(0, cut));
        // Removes the blank along with the line, so the next line starts with a word. Text left
        // when the count is reached is dropped, and the next call goes on with fresh sentences
        // from the same generator.
        text.erase(0, cut + 1);
    }
    return out;
}

// A transcript-like text PDF; `size` in points sets how many lines fit on a page.
std::string text_pdf(int pages, double size) {
    pdf::PdfDocument doc;
    doc.set_title("Ingestion benchmark");
    // One generator serves the whole document, so the pages carry different text.
    Prose prose;
    const double leading = size * 1.45;
    // 792 points of page height less two margins of 72 leave 648. At size 10 the leading is 14.5
    // and 44 lines fit; at size 12 it is 17.4 and 37 fit. The cast rounds down, so a partial line
    // is not started.
    const int per_page = static_cast<int>((792 - 2 * 72) / leading);
    // 468 points is the letter width of 612 less two margins of 72. The average character is taken
    // as 0.47 of the font size, an estimate and not a measurement: 99 characters at size 10, 82 at
    // size 12.
    const auto width = static_cast<std::size_t>(468 / (size * 0.47));
    for (int p = 0; p < pages; ++p) {
        auto page = doc.add_letter_page();
        doc.draw_text(page, pdf::FontFace::SerifBold, size, 72, 792 - 60,
                      "Deposition transcript, page " + std::to_string(p + 1));
        // PDF coordinates grow upwards from the bottom of the page, so y falls with each line. At
        // size 10 the first baseline is 705.5, below the heading at 732, and the 44th is 82, still
        // above the bottom margin at 72.
        double y = 792 - 72 - leading;
        for (const auto& line : lines_of(prose, per_page, width)) {
            doc.draw_text(page, pdf::FontFace::Serif, size, 72, y, line);
            y -= leading;
        }
    }
    return doc.bytes();
}

// Lets a unique_ptr own a libharu document, so that it is also freed when scan_pdf() leaves by an
// exception.
struct HpdfFree {
    void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};

// The pages of a text PDF rendered at kScanDpi in grey and placed as images on pages of the
// same size: what a scanner makes of a printed document.
std::string scan_pdf(int pages) {
    const std::string source = text_pdf(pages, 12);
    // poppler reads from this buffer without taking ownership, so source must outlive doc. It is
    // declared first and therefore destroyed last.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(source.data(), static_cast<int>(source.size())));
    if (!doc) throw std::runtime_error("poppler cannot read the generated PDF");
    // HPDF_Doc is itself a pointer type, so its pointer is stripped for unique_ptr. No error
    // handler is passed, so libharu reports failures through return values, and the checks below
    // turn them into exceptions.
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, HpdfFree> out(HPDF_New(nullptr, nullptr));
    if (!out) throw std::runtime_error("libharu could not create a document");
    HPDF_SetCompressionMode(out.get(), HPDF_COMP_ALL);
    poppler::page_renderer renderer;
    // One byte per pixel, which matches the 8-bit grey image handed to libharu below.
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        const auto img = renderer.render_page(page.get(), kScanDpi, kScanDpi);
        if (!img.is_valid()) throw std::runtime_error("poppler could not render a page");
        const int w = img.width();
        const int h = img.height();
        // A rendered row may be padded to bytes_per_row(), while libharu expects exactly w * h
        // bytes without gaps. Copying w bytes of each row removes the padding; passing the image's
        // buffer as it is could shear the picture.
        std::vector<unsigned char> gray(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const auto* row =
                reinterpret_cast<const unsigned char*>(img.const_data()) + y * img.bytes_per_row();
            std::copy(row, row + w, gray.begin() + static_cast<std::ptrdiff_t>(y) * w);
        }
        HPDF_Image image =
            HPDF_LoadRawImageFromMem(out.get(), gray.data(), w, h, HPDF_CS_DEVICE_GRAY, 8);
        HPDF_Page p = HPDF_AddPage(out.get());
        if (!image || !p) throw std::runtime_error("libharu could not add a scanned page");
        // The page keeps the source's size in points and the image is stretched over the whole of
        // it, so 2550 pixels across 612 points again come to 300 per inch.
        const auto box = page->page_rect();
        HPDF_Page_SetWidth(p, static_cast<HPDF_REAL>(box.width()));
        HPDF_Page_SetHeight(p, static_cast<HPDF_REAL>(box.height()));
        HPDF_Page_DrawImage(p, image, 0, 0, static_cast<HPDF_REAL>(box.width()),
                            static_cast<HPDF_REAL>(box.height()));
    }
    if (HPDF_SaveToStream(out.get()) != HPDF_OK) throw std::runtime_error("libharu cannot save");
    // The saved document sits in libharu's memory stream. The string is sized from it, the stream
    // is rewound so that reading starts at the first byte, and read goes in as the capacity and
    // comes back as the number of bytes delivered, to which the string is cut.
    std::string bytes(HPDF_GetStreamSize(out.get()), '\0');
    HPDF_UINT32 read = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ResetStream(out.get());
    HPDF_ReadFromStream(out.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &read);
    bytes.resize(read);
    return bytes;
}

// The one check after the write covers a failed open too: the stream is then already in a failed
// state and the write does nothing.
void write_file(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

// An empty file gives an empty string; a file that cannot be opened throws.
std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds user and system time of the processes that who selects. User 1.5 s and system 2.25 s give
// 3.75.
double cpu_seconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Prints per run: wall and CPU seconds (this process and the helpers it ran), pages, pages read
// by OCR, characters of text, and the size of the searchable rendition.
void extract(const char* path, int runs) {
    // Read once before the loop, so the time to load the file stays out of the results.
    const std::string bytes = read_file(path);
    for (int r = 0; r < runs; ++r) {
        // RUSAGE_CHILDREN counts child processes that have ended and been waited for. Both totals
        // grow over the life of the process, so a run's share is the difference of two readings.
        // They are taken outside the wall-clock span.
        const double cpu0 = cpu_seconds(RUSAGE_SELF) + cpu_seconds(RUSAGE_CHILDREN);
        const auto t0 = std::chrono::steady_clock::now();
        const auto out = pipeline::extract::read_pdf(bytes);
        const auto t1 = std::chrono::steady_clock::now();
        const double cpu1 = cpu_seconds(RUSAGE_SELF) + cpu_seconds(RUSAGE_CHILDREN);
        std::size_t chars = 0;
        for (const auto& p : out.pages) chars += p.text.size();
        std::printf("RESULT seconds=%.4f cpu=%.4f pages=%zu ocr_pages=%d chars=%zu rendition=%zu\n",
                    std::chrono::duration<double>(t1 - t0).count(), cpu1 - cpu0, out.pages.size(),
                    out.ocr_pages, chars, out.rendition.size());
        // Output to a pipe is buffered in blocks, so without the flush a reader would not see a
        // run's line when that run ends.
        std::fflush(stdout);
    }
}

void hash(const char* path) {
    // Runs before anything is hashed and, like reading the file, before the clock starts.
    util::crypto_init();
    const std::string bytes = read_file(path);
    constexpr std::size_t kPiece = 256 * 1024;
    const auto t0 = std::chrono::steady_clock::now();
    util::Sha256 h;
    // substr() shortens the last piece to what is left: 600,000 bytes go in as 262,144, 262,144
    // and 75,712. An empty file skips the loop and gives the digest of no data.
    for (std::size_t off = 0; off < bytes.size(); off += kPiece) {
        h.update(std::string_view(bytes).substr(off, kPiece));
    }
    // Finishing the digest is part of the hashing work, so it happens before the second clock
    // reading.
    const auto digest = h.hex_digest();
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("RESULT seconds=%.4f bytes=%zu\n", std::chrono::duration<double>(t1 - t0).count(),
                bytes.size());
    // The digest goes to stderr, which leaves the RESULT line alone on stdout.
    std::fprintf(stderr, "sha256 %s\n", digest.c_str());
}

// Returns exit status 2 for a wrong call, so a script can tell it from the 1 that main() returns
// for a failed operation.
int usage() {
    std::fputs(
        "usage: merid-bench-ingest text-pdf OUT PAGES | scan-pdf OUT PAGES | extract FILE "
        "[RUNS] | hash FILE\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Each command needs at least one argument after its name; the exact count is checked per
    // command below, and a mismatch ends in the usage text as an unknown command does.
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    try {
        if (cmd == "text-pdf" && argc == 4) {
            write_file(argv[2], text_pdf(std::atoi(argv[3]), 10));
        } else if (cmd == "scan-pdf" && argc == 4) {
            write_file(argv[2], scan_pdf(std::atoi(argv[3])));
        } else if (cmd == "hash" && argc == 3) {
            hash(argv[2]);
        } else if (cmd == "extract" && (argc == 3 || argc == 4)) {
            extract(argv[2], argc == 4 ? std::atoi(argv[3]) : 1);
        } else {
            return usage();
        }
    } catch (const std::exception& e) {
        // Failures in the helpers arrive here as exceptions and become one line on stderr.
        std::fprintf(stderr, "merid-bench-ingest: %s\n", e.what());
        return 1;
    }
    return 0;
}
