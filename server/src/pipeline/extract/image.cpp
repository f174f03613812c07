#include "pipeline/extract/image.hpp"

#include "pipeline/extract/ocr.hpp"

namespace merid::server::pipeline::extract {

namespace {

// More frames than this are not read: a fax or scan batch is far smaller.
constexpr int kMaxFrames = 500;

const l_uint8* data_of(std::string_view bytes) {
    return reinterpret_cast<const l_uint8*>(bytes.data());
}

// Colour maps and 16-bit samples are turned into what tesseract and the PDF renderer take.
PixPtr normalised(PixPtr pix) {
    if (!pix) return pix;
    if (pixGetColormap(pix.get()) || pixGetDepth(pix.get()) == 16 || pixGetDepth(pix.get()) == 2 ||
        pixGetDepth(pix.get()) == 4) {
        return PixPtr(pixConvertTo8(pix.get(), 0));
    }
    return pix;
}

// Where each frame starts: TIFF frames are decoded one at a time, so a long fax never sits in
// memory whole.
std::vector<std::size_t> tiff_frame_offsets(std::string_view bytes) {
    std::vector<std::size_t> starts;
    std::size_t offset = 0;
    do {
        const auto start = offset;
        PixPtr frame(pixReadMemFromMultipageTiff(data_of(bytes), bytes.size(), &offset));
        if (!frame) break;
        starts.push_back(start);
    } while (offset != 0 && static_cast<int>(starts.size()) < kMaxFrames);
    return starts;
}

}  // namespace

Extraction read_image(std::string_view bytes, Format format) {
    std::vector<std::size_t> frames;
    PixPtr single;
    if (format == Format::Tiff) {
        frames = tiff_frame_offsets(bytes);
    } else {
        single = normalised(PixPtr(pixReadMem(data_of(bytes), bytes.size())));
        if (single) frames.push_back(0);
    }
    if (frames.empty()) {
        throw Unreadable(
            "The image is damaged or in an encoding that cannot be read. Save it again as PNG, "
            "JPEG or TIFF and upload that file.");
    }
    auto run = ocr_pages(
        static_cast<int>(frames.size()),
        [&](int i) {
            if (single) return std::move(single);
            std::size_t offset = frames[static_cast<std::size_t>(i)];
            return normalised(
                PixPtr(pixReadMemFromMultipageTiff(data_of(bytes), bytes.size(), &offset)));
        },
        true);
    Extraction out;
    for (std::size_t i = 0; i < run.pages.size(); ++i) {
        const auto& page = run.pages[i];
        PageText pt;
        pt.page = static_cast<int>(i) + 1;
        if (page.readable_words > 0) pt.text = page.text;
        if (page.blank) ++out.blank_pages;
        out.pages.push_back(std::move(pt));
    }
    out.ocr_pages = static_cast<int>(run.pages.size());
    out.ocr_confidence = mean_word_confidence(run.pages);
    out.rendition = std::move(run.rendition);
    return out;
}

}  // namespace merid::server::pipeline::extract
