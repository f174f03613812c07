/*
 * Lays out blocks as positioned text runs and strokes, then draws them into a PDF. Typesetter does
 * the first pass: it converts text to WinAnsi, wraps it with LineBreaker and fills a list of
 * PageContent, using the PdfDocument just to measure. typeset() does the second pass once the page
 * count is known, since each footer prints the total. Prose flows down the page through the
 * baseline y_, while transcripts fill numbered slots through slot_; new_page() resets both.
 */
#include "pdf/typesetter.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "pdf/pdf_document.hpp"
#include "pdf/winansi.hpp"

namespace merid::server::pdf {
namespace {

// Text spans 468 points between the side margins. The first baseline lies below the header rule at
// 746, and kBottom lies above the footer rule at 52.
constexpr double kLeft = 72.0;
constexpr double kRight = 540.0;
constexpr double kFirstBaseline = 714.0;
constexpr double kBottom = 72.0;

// The slots run from 702 down to 702 - 24 * 24.5 = 114. draw_line_numbers uses the same constants,
// which keeps the numbers level with the text.
constexpr int kTranscriptLines = 25;
constexpr double kTranscriptTop = 702.0;
constexpr double kTranscriptStep = 24.5;
constexpr double kTranscriptText = 108.0;
constexpr double kTranscriptSize = 11.0;

// One piece of text in one font, with x at its left edge and y on its baseline.
struct Run {
    FontFace face;
    double size;
    double x;
    double y;
    std::string text;  // WinAnsi
};

struct Stroke {
    double x1, y1, x2, y2;
};

struct PageContent {
    std::vector<Run> runs;
    std::vector<Stroke> strokes;
};

// Sizes and distances are in points. leading is the drop per line, and before and after are extra
// space around the block: a one-line body paragraph moves y_ down by 14.5 + 7 = 21.5.
struct StyleSpec {
    FontFace face;
    double size;
    double leading;
    double before;
    double after;
    double indent_left;
    double indent_right;
    bool centered;
};

StyleSpec spec_for(BlockStyle style) {
    switch (style) {
        case BlockStyle::Title:
            return {FontFace::SerifBold, 14, 18, 4, 10, 0, 0, true};
        case BlockStyle::Subtitle:
            return {FontFace::SerifBold, 11.5, 15, 2, 8, 0, 0, true};
        case BlockStyle::Heading:
            return {FontFace::SerifBold, 11, 14.5, 8, 3, 0, 0, false};
        case BlockStyle::Indented:
            return {FontFace::Serif, 11, 14.5, 0, 7, 36, 0, false};
        case BlockStyle::Quote:
            return {FontFace::Serif, 10, 13, 0, 7, 36, 36, false};
        case BlockStyle::Centered:
            return {FontFace::Serif, 11, 14.5, 0, 4, 0, 0, true};
        case BlockStyle::Small:
            return {FontFace::Serif, 8.5, 11, 0, 5, 0, 0, false};
        case BlockStyle::Field:
            return {FontFace::Sans, 9, 12.5, 0, 3, 0, 0, false};
        // Body lands here, as does any style without a case of its own.
        default:
            return {FontFace::Serif, 11, 14.5, 0, 7, 0, 0, false};
    }
}

// Breaks WinAnsi text into lines no wider than the given widths ('\n' forces a break).
class LineBreaker {
public:
    LineBreaker(PdfDocument& pdf, FontFace face, double size)
        : pdf_(pdf), face_(face), size_(size) {}

    // first_width applies to the first line of the whole text, not of each paragraph, so after a
    // '\n' other_width is in force.
    std::vector<std::string> wrap(const std::string& text, double first_width,
                                  double other_width) const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // The <= gives empty text one empty line and text ending in '\n' a final empty one, so
        // blank lines keep their height.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            wrap_paragraph(text.substr(start, end - start), first_width, other_width, lines);
            start = end + 1;
        }
        return lines;
    }

private:
    double width(std::string_view s) const { return pdf_.text_width(face_, size_, s); }

    void wrap_paragraph(const std::string& para, double first_width, double other_width,
                        std::vector<std::string>& lines) const {
        // Leading spaces survive so captions can indent their party designations.
        std::size_t pos = para.find_first_not_of(' ');
        if (pos == std::string::npos) pos = para.size();
        std::string line(pos, ' ');
        bool has_words = false;
        // Evaluated afresh at each use, because pushing a line can switch the width from first to
        // other.
        auto limit = [&] { return lines.empty() ? first_width : other_width; };
        while (pos < para.size()) {
            const std::size_t space = para.find(' ', pos);
            std::string word =
                para.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
            pos = space == std::string::npos ? para.size() : space + 1;
            // Two spaces in a row produce an empty word; skipping it reduces inner runs of spaces
            // to one.
            if (word.empty()) continue;
            // The first word joins directly onto the preserved leading spaces, later ones after a
            // single space.
            const std::string candidate = has_words ? line + " " + word : line + word;
            if (width(candidate) <= limit()) {
                line = candidate;
                has_words = true;
                continue;
            }
            if (has_words) {
                lines.push_back(line);
                line.clear();
            }
            while (width(word) > limit()) {  // a word longer than the line is cut
                // The whole word is known to be too wide, so the search starts one byte shorter
                // and walks down to the longest prefix that fits. In 11-point Courier a character
                // is 6.6 points, so at 432 points an 80-character word is cut after 65, and the
                // remaining 15 start the next line, where more words may follow.
                std::size_t fit = word.size() - 1;
                while (fit > 1 && width(std::string_view(word).substr(0, fit)) > limit()) --fit;
                lines.push_back(word.substr(0, fit));
                word.erase(0, fit);
            }
            line = word;
            has_words = true;
        }
        // Pushed even when empty, so each paragraph yields at least one line.
        lines.push_back(line);
    }

    PdfDocument& pdf_;
    FontFace face_;
    double size_;
};

// Shortens text from the end until it fits together with an ellipsis. Text that fits comes back
// unchanged. If max_width is too small even for the ellipsis, the ellipsis is returned alone.
std::string fit_to_width(PdfDocument& pdf, FontFace face, double size, std::string text,
                         double max_width) {
    if (pdf.text_width(face, size, text) <= max_width) return text;
    // This is the WinAnsi byte for the ellipsis. The text is already single-byte, so pop_back
    // removes one whole character at a time.
    const std::string ellipsis = "\x85";
    while (!text.empty() && pdf.text_width(face, size, text + ellipsis) > max_width)
        text.pop_back();
    return text + ellipsis;
}

// Turns blocks into page contents in the order they are placed. It keeps a reference to the frame,
// which must outlive it, and starts with one page open so page() has something to return.
class Typesetter {
public:
    Typesetter(PdfDocument& pdf, const DocumentFrame& frame) : pdf_(pdf), frame_(frame) {
        new_page();
    }

    void place(const Block& block) {
        if (frame_.transcript) {
            place_transcript(block);
        } else {
            place_prose(block);
        }
    }

    std::vector<PageContent> finish() {
        // Trailing pages without ink, such as one opened by a final page break, are dropped before
        // pages are counted. The first page stays, so an empty document still has one.
        while (pages_.size() > 1 && pages_.back().runs.empty() && pages_.back().strokes.empty())
            pages_.pop_back();
        // This empties pages_, so nothing may be placed afterwards.
        return std::move(pages_);
    }

private:
    PageContent& page() { return pages_.back(); }

    void new_page() {
        pages_.emplace_back();
        y_ = kFirstBaseline;
        slot_ = 0;
        page_used_ = false;
    }

    void ensure_room(double height) {
        // An unused page is never left for another, so a block taller than a page starts where it
        // is instead of producing blank pages. With 14.5 leading, the last body baseline on a full
        // page is 714 - 43 * 14.5 = 90.5, since the next, 76, would need to reach 61.5.
        if (page_used_ && y_ - height < kBottom) new_page();
    }

    void emit(FontFace face, double size, double x, double y, std::string text) {
        // An empty line adds no run but still counts as use of the page, because it takes up
        // height.
        if (!text.empty()) page().runs.push_back(Run{face, size, x, y, std::move(text)});
        page_used_ = true;
    }

    void place_prose(const Block& block) {
        const std::string text = to_winansi(block.text);
        switch (block.style) {
            case BlockStyle::PageBreak:
                // Breaks on an unused page do nothing, so consecutive breaks leave no blank page
                // between them.
                if (page_used_) new_page();
                return;
            case BlockStyle::Spacer:
                // A spacer does not mark the page as used, so it cannot by itself cause a later
                // break to open another page.
                y_ -= 10;
                return;
            case BlockStyle::Rule:
                ensure_room(12);
                // The rule is drawn 4 points above the baseline position.
                page().strokes.push_back({kLeft, y_ + 4, kRight, y_ + 4});
                page_used_ = true;
                y_ -= 10;
                return;
            case BlockStyle::Field:
                place_field(to_winansi(block.label), text);
                return;
            case BlockStyle::Columns:
                place_columns(text, to_winansi(block.label));
                return;
            case BlockStyle::Testimony:
                place_lines(spec_for(BlockStyle::Body),
                            block.label.empty() ? text : to_winansi(block.label) + "  " + text);
                return;
            default:
                // A heading asks for three more body lines, 43.5 points, so it is not stranded at
                // the foot of a page away from its text.
                place_lines(spec_for(block.style), text,
                            block.style == BlockStyle::Heading ? 3 * 14.5 : 0.0);
        }
    }

    void place_lines(const StyleSpec& s, const std::string& text, double keep_with_next = 0) {
        const double x0 = kLeft + s.indent_left;
        const double width = kRight - s.indent_right - x0;
        const auto lines = LineBreaker(pdf_, s.face, s.size).wrap(text, width, width);
        // Space before a block is skipped at the top of a page. It is taken before the room check,
        // so when that check opens a new page the reset of y_ discards it.
        if (page_used_) y_ -= s.before;
        // For a heading at y_ = 125, 125 - (14.5 + 43.5) = 67 is below 72 and a new page opens,
        // although the heading line alone would fit.
        ensure_room(s.leading + keep_with_next);
        for (const auto& line : lines) {
            ensure_room(s.leading);
            const double x =
                s.centered ? kLeft + (kRight - kLeft - pdf_.text_width(s.face, s.size, line)) / 2
                           : x0;
            emit(s.face, s.size, x, y_, line);
            y_ -= s.leading;
        }
        y_ -= s.after;
    }

    // Sets a bold label beside its value. Labels wrap at 157 points, leaving an 8-point gap, and
    // values start at x = 237 with 303 points of width.
    void place_field(const std::string& label, const std::string& value) {
        const StyleSpec s = spec_for(BlockStyle::Field);
        constexpr double kLabelWidth = 165.0;
        const auto label_lines = LineBreaker(pdf_, FontFace::SansBold, s.size)
                                     .wrap(label, kLabelWidth - 8, kLabelWidth - 8);
        const auto value_lines =
            LineBreaker(pdf_, s.face, s.size)
                .wrap(value, kRight - kLeft - kLabelWidth, kRight - kLeft - kLabelWidth);
        const std::size_t rows = std::max(label_lines.size(), value_lines.size());
        // At most three rows are kept together. Longer fields may run on to the next page, where
        // the check inside the loop breaks between rows so both cells share a baseline.
        ensure_room(s.leading * static_cast<double>(std::min<std::size_t>(rows, 3)));
        for (std::size_t i = 0; i < rows; ++i) {
            ensure_room(s.leading);
            if (i < label_lines.size()) emit(FontFace::SansBold, s.size, kLeft, y_, label_lines[i]);
            if (i < value_lines.size())
                emit(s.face, s.size, kLeft + kLabelWidth, y_, value_lines[i]);
            y_ -= s.leading;
        }
        y_ -= s.after;
    }

    // Sets two texts side by side, row by row. The left wraps at 294 points, 24 short of the
    // split; the bold right one starts at x = 390 with 150 points.
    void place_columns(const std::string& left, const std::string& right) {
        const StyleSpec s = spec_for(BlockStyle::Body);
        constexpr double kSplit = 318.0;
        const auto left_lines =
            LineBreaker(pdf_, s.face, s.size).wrap(left, kSplit - 24, kSplit - 24);
        const auto right_lines = LineBreaker(pdf_, FontFace::SerifBold, s.size)
                                     .wrap(right, kRight - kLeft - kSplit, kRight - kLeft - kSplit);
        const std::size_t rows = std::max(left_lines.size(), right_lines.size());
        // Room for the taller side is requested at once, because the loop below does no page
        // breaks of its own.
        ensure_room(s.leading * static_cast<double>(rows));
        for (std::size_t i = 0; i < rows; ++i) {
            if (i < left_lines.size()) emit(s.face, s.size, kLeft, y_, left_lines[i]);
            if (i < right_lines.size())
                emit(FontFace::SerifBold, s.size, kLeft + kSplit, y_, right_lines[i]);
            y_ -= s.leading;
        }
        y_ -= 4;
    }

    // Transcript pages: every line sits in one of 25 numbered slots.
    double take_slot() {
        // The new page opens when a 26th line arrives, not when the 25th is placed, so a page
        // filled exactly leaves no empty one behind.
        if (slot_ == kTranscriptLines) new_page();
        page_used_ = true;
        // slot_ is read before it is incremented, so the first line gets 702.
        return kTranscriptTop - kTranscriptStep * static_cast<double>(slot_++);
    }

    void place_transcript(const Block& block) {
        const std::string text = to_winansi(block.text);
        const FontFace face = block.style == BlockStyle::Heading || block.style == BlockStyle::Title
                                  ? FontFace::MonoBold
                                  : FontFace::Mono;
        const LineBreaker breaker(pdf_, face, kTranscriptSize);
        const double full = kRight - kTranscriptText;
        switch (block.style) {
            case BlockStyle::PageBreak:
                // slot_ is the measure of use here; at zero the page is still fresh.
                if (slot_ > 0) new_page();
                return;
            case BlockStyle::Spacer:
            case BlockStyle::Rule:
                // Takes a numbered line without printing on it.
                take_slot();
                return;
            case BlockStyle::Testimony: {
                const bool qa = !block.label.empty();
                // With a label, the first line starts at 162 and has 378 points of room; without
                // one it starts at 144. Later lines return to 108 and have the full 432.
                const double first_x = kTranscriptText + (qa ? 54.0 : 36.0);
                const auto lines = breaker.wrap(text, kRight - first_x, full);
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const double y = take_slot();
                    // The label shares the first line's slot, printed at x = 126 to the left of
                    // the text.
                    if (i == 0 && qa)
                        emit(face, kTranscriptSize, kTranscriptText + 18, y,
                             to_winansi(block.label));
                    emit(face, kTranscriptSize, i == 0 ? first_x : kTranscriptText, y, lines[i]);
                }
                return;
            }
            case BlockStyle::Field: {
                place_transcript_lines(breaker, to_winansi(block.label) + ": " + text, false, face);
                return;
            }
            default:
                place_transcript_lines(breaker, text,
                                       block.style == BlockStyle::Title ||
                                           block.style == BlockStyle::Subtitle ||
                                           block.style == BlockStyle::Centered,
                                       face);
        }
    }

    void place_transcript_lines(const LineBreaker& breaker, const std::string& text, bool centered,
                                FontFace face) {
        const double full = kRight - kTranscriptText;
        // Each wrapped line claims its own slot, so a long text can cross pages between lines.
        for (const auto& line : breaker.wrap(text, full, full)) {
            const double y = take_slot();
            const double x =
                centered
                    ? kTranscriptText + (full - pdf_.text_width(face, kTranscriptSize, line)) / 2
                    : kTranscriptText;
            emit(face, kTranscriptSize, x, y, line);
        }
    }

    PdfDocument& pdf_;
    const DocumentFrame& frame_;
    std::vector<PageContent> pages_;
    double y_ = kFirstBaseline;
    int slot_ = 0;
    bool page_used_ = false;
};

void draw_frame(PdfDocument& pdf, HPDF_Page page, const DocumentFrame& frame, int number,
                int total) {
    constexpr double kSize = 8.0;
    const std::string right = to_winansi(frame.header_right);
    // The right-hand text is measured first and never cut. The left one gets what remains less an
    // 18-point gap and is shortened if needed; the footer works the same way with the folio.
    const double right_width = pdf.text_width(FontFace::Sans, kSize, right);
    pdf.draw_text(page, FontFace::Sans, kSize, kLeft, 752,
                  fit_to_width(pdf, FontFace::Sans, kSize, to_winansi(frame.header_left),
                               kRight - kLeft - right_width - 18));
    pdf.draw_text(page, FontFace::Sans, kSize, kRight - right_width, 752, right);
    pdf.draw_line(page, kLeft, 746, kRight, 746, 0.5);

    const std::string folio = "Page " + std::to_string(number) + " of " + std::to_string(total);
    const double folio_width = pdf.text_width(FontFace::Sans, kSize, folio);
    pdf.draw_line(page, kLeft, 52, kRight, 52, 0.5);
    pdf.draw_text(page, FontFace::Sans, kSize, kLeft, 40,
                  fit_to_width(pdf, FontFace::Sans, kSize, to_winansi(frame.footer_left),
                               kRight - kLeft - folio_width - 18));
    pdf.draw_text(page, FontFace::Sans, kSize, kRight - folio_width, 40, folio);
}

void draw_line_numbers(PdfDocument& pdf, HPDF_Page page) {
    for (int n = 1; n <= kTranscriptLines; ++n) {
        const std::string label = std::to_string(n);
        // n counts from 1 and slots from 0, hence n - 1. Labels are right-aligned at x = 96, so
        // "25", 10.8 points wide, starts at 85.2.
        const double y = kTranscriptTop - kTranscriptStep * (n - 1);
        pdf.draw_text(page, FontFace::Mono, 9, 96 - pdf.text_width(FontFace::Mono, 9, label), y,
                      label);
    }
    pdf.draw_line(page, 102, 726, 102, 80, 0.5);
}

}  // namespace

// Text that to_winansi cannot convert makes the call throw std::invalid_argument, and a libharu
// failure throws PdfError, so a partial PDF is never returned.
RenderedPdf typeset(const DocumentFrame& frame, const std::vector<Block>& blocks) {
    PdfDocument pdf;
    pdf.set_title(to_winansi(frame.title));
    if (!frame.creation_date.empty()) {
        int year = 0, month = 0, day = 0;
        // Text that does not yield three numbers leaves the creation date unset. Matching stops
        // after the day, so a trailing time is ignored.
        if (std::sscanf(frame.creation_date.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3)
            pdf.set_creation_date(year, month, day);
    }
    Typesetter setter(pdf, frame);
    for (const auto& block : blocks) setter.place(block);
    // Layout is complete here and no PDF page has been added yet; the total is final before the
    // first footer is drawn.
    const auto pages = setter.finish();

    const int total = static_cast<int>(pages.size());
    for (int i = 0; i < total; ++i) {
        HPDF_Page page = pdf.add_letter_page();
        draw_frame(pdf, page, frame, i + 1, total);
        if (frame.transcript) draw_line_numbers(pdf, page);
        const auto& content = pages[static_cast<std::size_t>(i)];
        for (const auto& stroke : content.strokes)
            pdf.draw_line(page, stroke.x1, stroke.y1, stroke.x2, stroke.y2, 0.6);
        for (const auto& run : content.runs)
            pdf.draw_text(page, run.face, run.size, run.x, run.y, run.text);
    }
    // The total equals the number of pages drawn above, so page_count agrees with the folios.
    return RenderedPdf{pdf.bytes(), total};
}

}  // namespace merid::server::pdf
