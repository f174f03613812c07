/*
 * Builds one PDF from an export plan with qpdf, in two passes. The first pass turns each exhibit
 * into a PDF, counts its pages and gives it a Bates range, dropping those that cannot be bound.
 * Letters come next, and only then are the cover, index and slip sheets typeset, because they
 * print the letters and ranges. The second pass copies the pages into the output, stamps them,
 * adds bookmarks and writes the file. Both passes count from 1 in the same exhibit order, which is
 * what keeps the stamped numbers equal to the ranges in the index.
 */
#include "exhibits/binder.hpp"

// qpdf 11: no PointerHolder compatibility.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "exhibits/sources.hpp"
#include "pdf/pdf_document.hpp"
#include "pdf/typesetter.hpp"
#include "pdf/winansi.hpp"

namespace merid::server::exhibits {

namespace {

// The stamp's content stream and the page's /Font dictionary must use this same name. A name of
// its own keeps it from replacing a font the page already uses.
constexpr const char* kBatesFont = "/MeridBates";
constexpr double kBatesSize = 9;

// Helvetica advance widths (per 1000 units) of the characters a Bates number holds.
double helvetica_width(const std::string& text, double size) {
    // For "TAR7-000001" the sum is 611 + 667 + 722 + 333 + 7 × 556 = 6225 units, which is 56.025
    // points at size 9.
    double units = 0;
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9') {
            units += 556;
        } else if (ch == '-') {
            units += 333;
        } else if (ch == 'T') {
            units += 611;
        } else if (ch == 'A') {
            units += 667;
        } else if (ch == 'R') {
            units += 722;
        } else {
            units += 667;
        }
    }
    return units * size / 1000;
}

// Fixed notation, since PDF content streams do not accept numbers with an exponent.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Appends the Bates number to the page at the bottom right of what a reader sees: the crop box
// (else the media box) turned by the page's /Rotate.
void stamp_page(QPDF& out, QPDFPageObjectHelper& page, QPDFObjectHandle font,
                const std::string& label) {
    const auto box = page.getCropBox(false, false).getArrayAsRectangle();
    // The corners of a PDF rectangle may come in either order, so they are sorted first.
    const double x0 = std::min(box.llx, box.urx), x1 = std::max(box.llx, box.urx);
    const double y0 = std::min(box.lly, box.ury), y1 = std::max(box.lly, box.ury);
    int rotate = 0;
    if (auto r = page.getAttribute("/Rotate", false); r.isInteger()) {
        // In C++ the remainder keeps the sign, so 360 is added before the second one: -90 becomes
        // 270.
        rotate = static_cast<int>(((r.getIntValue() % 360) + 360) % 360);
    }
    const bool sideways = rotate == 90 || rotate == 270;
    const double width = sideways ? y1 - y0 : x1 - x0;
    // Seen coordinates (u right, v up) into the page's own space.
    std::string cm;
    // Each matrix turns and shifts the seen origin to its corner of the box. At 90, a seen point
    // (u, v) lands at x = x1 - v, y = y0 + u. An angle that is no multiple of 90 is treated as
    // unrotated.
    switch (rotate) {
        case 90:
            cm = "0 1 -1 0 " + num(x1) + " " + num(y0);
            break;
        case 180:
            cm = "-1 0 0 -1 " + num(x1) + " " + num(y1);
            break;
        case 270:
            cm = "0 -1 1 0 " + num(x0) + " " + num(y1);
            break;
        default:
            cm = "1 0 0 1 " + num(x0) + " " + num(y0);
    }
    const double text_w = helvetica_width(label, kBatesSize);
    const double margin = width > 200 ? 28 : 4;
    // Right-aligned: on a page 612 wide, a label of 56.025 points starts at 612 - 28 - 56.025 =
    // 527.975. Pages up to 200 wide get smaller margins, and a label too wide for the page starts
    // at 2 instead of left of its edge.
    const double u = std::max(2.0, width - margin - text_w), v = width > 200 ? 14.0 : 4.0;
    std::ostringstream s;
    // The first Q closes the q put in front of the page's content below, so the stamp is drawn in
    // the page's initial coordinates. A white box is painted before the text to keep the number
    // readable over dark content. The label needs no escaping, as it holds only letters, digits
    // and hyphens.
    s << "\nQ\nq\n"
      << cm << " cm\n1 1 1 rg\n"
      << num(u - 2) << ' ' << num(v - 2.5) << ' ' << num(text_w + 4) << ' ' << num(kBatesSize + 3)
      << " re f\n0 0 0 rg\nBT\n"
      << kBatesFont << ' ' << num(kBatesSize) << " Tf\n"
      << num(u) << ' ' << num(v) << " Td\n(" << label << ") Tj\nET\nQ\n";
    // Goes before the existing content (true), the stamp after it (false). Without this pair, a
    // transformation the page leaves in force would move or scale the stamp.
    page.addPageContents(QPDFObjectHandle::newStream(&out, "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&out, s.str()), false);

    auto page_oh = page.getObjectHandle();
    // With true, qpdf gives the page its own copy of a resource dictionary that is inherited or
    // shared, so the font entry is not added to other pages' dictionary.
    auto resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page_oh.replaceKey("/Resources", resources);
    }
    auto fonts = resources.getKey("/Font");
    if (!fonts.isDictionary()) {
        fonts = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", fonts);
    }
    fonts.replaceKey(kBatesFont, font);
}

// Makes exactly one page per exhibit in plan order; build_binder takes page i as the slip sheet of
// exhibit i.
std::string slip_sheets(const ExportPlan& plan) {
    pdf::PdfDocument doc;
    for (const auto& e : plan.exhibits) {
        HPDF_Page page = doc.add_letter_page();
        const std::string title = "EXHIBIT " + e.letter;
        const double w = doc.text_width(pdf::FontFace::SansBold, 40, title);
        doc.draw_text(page, pdf::FontFace::SansBold, 40, (612 - w) / 2, 420, title);
        const std::string name = pdf::to_winansi(pdf::fit_winansi(e.name.substr(0, 90)));
        const double nw = doc.text_width(pdf::FontFace::Sans, 12, name);
        // Centred on the 612-point page, but a name wider than 540 points starts at 36 and does
        // not run off the left edge.
        doc.draw_text(page, pdf::FontFace::Sans, 12, std::max(36.0, (612 - nw) / 2), 380, name);
    }
    return doc.bytes();
}

// Reads letters, page counts and Bates ranges, so it has to run after they are settled. The page
// break puts the index on the second page, where its bookmark points.
std::string cover_and_index(const ExportPlan& plan) {
    pdf::DocumentFrame frame;
    frame.title = pdf::fit_winansi("Exhibits - " + plan.caption);
    frame.header_left = pdf::fit_winansi(plan.caption);
    frame.header_right = "TAR-" + std::to_string(plan.case_id);
    frame.footer_left = "Exhibit binder";
    pdf::BlockList b;
    b.spacer().spacer().spacer().title("EXHIBITS");
    b.subtitle(pdf::fit_winansi(plan.caption));
    b.centered("TAR-" + std::to_string(plan.case_id));
    b.spacer().centered(std::to_string(plan.exhibits.size()) +
                        (plan.exhibits.size() == 1 ? " exhibit" : " exhibits"));
    // front() and back() are undefined on an empty list.
    if (!plan.exhibits.empty()) {
        b.centered("Bates " + plan.exhibits.front().bates_first + " to " +
                   plan.exhibits.back().bates_last);
    }
    b.page_break().title("EXHIBIT INDEX").spacer();
    for (const auto& e : plan.exhibits) {
        b.heading("Exhibit " + e.letter);
        b.field("Title", pdf::fit_winansi(e.name));
        b.field("Date", e.source.document_date.value_or("Undated"));
        b.field("Pages", std::to_string(e.pages));
        b.field("Bates", e.bates_first + " - " + e.bates_last);
    }
    return pdf::typeset(frame, b.blocks()).bytes;
}

// A PDF held in memory with the QPDF that reads it; the bytes outlive the reader.
struct Loaded {
    // Held on the heap so that the address stays the same when a Loaded moves into a vector; qpdf
    // reads from this buffer without copying it. Declared before `pdf` so that it is destroyed
    // after it.
    std::unique_ptr<std::string> bytes;
    std::unique_ptr<QPDF> pdf;
};

// Throws QPDFExc when the bytes cannot be opened; `description` names the input in qpdf's
// messages.
Loaded load(std::string bytes, const std::string& description) {
    Loaded l{std::make_unique<std::string>(std::move(bytes)), std::make_unique<QPDF>()};
    l.pdf->setSuppressWarnings(true);
    l.pdf->processMemoryFile(description.c_str(), l.bytes->data(), l.bytes->size());
    return l;
}

// Returns an indirect object, because its siblings and the outline root refer to it. The caller
// still has to link /Prev and /Next.
QPDFObjectHandle outline_item(QPDF& out, const std::string& title, QPDFObjectHandle page,
                              QPDFObjectHandle parent) {
    auto item = QPDFObjectHandle::newDictionary();
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    item.replaceKey("/Parent", parent);
    item.replaceKey("/Dest", QPDFObjectHandle::newArray({page, QPDFObjectHandle::newName("/Fit")}));
    return out.makeIndirectObject(item);
}

}  // namespace

// Six digits is a minimum width, not a limit: 12 gives "000012" and 1000000 keeps its seven
// digits.
std::string bates_number(std::int64_t case_id, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return "TAR" + std::to_string(case_id) + "-" + buf;
}

std::optional<ExportFailure> build_binder(ExportPlan& plan, store::Connection& c,
                                          const documents::FileStore& files,
                                          const std::filesystem::path& out_path,
                                          const Progress& progress) {
    std::vector<Exhibit> bound;
    // Must live until the writer has finished, since the copied pages' streams are still read from
    // these buffers then.
    std::vector<Loaded> sources;
    std::int64_t total_bytes = 0;
    int next_bates = 1;
    const auto count = plan.exhibits.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto& e = plan.exhibits[i];
        progress("Exhibit " + std::to_string(i + 1) + " of " + std::to_string(count));
        std::string reason;
        auto pages = exhibit_pdf(c, files, e.source, e.name, reason);
        if (!pages) {
            plan.skipped.push_back({e.source.id, e.name, reason});
            continue;
        }
        // Adding up the source sizes stops an oversized export before any assembly; the written
        // file is measured again at the end.
        total_bytes += static_cast<std::int64_t>(pages->size());
        if (total_bytes > kMaxExportBytes) {
            return ExportFailure{
                "The binder would be larger than 1 GiB; export fewer exhibits "
                "at a time or choose ZIP."};
        }
        Loaded l;
        try {
            l = load(std::move(*pages), e.name);
            // Catches an encrypted PDF that opens without a password. One that needs a password
            // throws from load and gets the same reason below.
            if (l.pdf->isEncrypted()) {
                plan.skipped.push_back({e.source.id, e.name, "The PDF is encrypted."});
                continue;
            }
            // Walking the page tree inside the try means a broken one skips this exhibit and does
            // not fail the whole binder.
            e.pages = static_cast<int>(QPDFPageDocumentHelper(*l.pdf).getAllPages().size());
        } catch (const QPDFExc& x) {
            plan.skipped.push_back({e.source.id, e.name,
                                    x.getErrorCode() == qpdf_e_password
                                        ? "The PDF is encrypted."
                                        : "The PDF could not be read."});
            continue;
        } catch (const std::exception&) {
            plan.skipped.push_back({e.source.id, e.name, "The PDF could not be read."});
            continue;
        }
        if (e.pages == 0) {
            plan.skipped.push_back({e.source.id, e.name, "The PDF has no pages."});
            continue;
        }
        // A first exhibit of 3 pages gets 1 to 3 and leaves next_bates at 4; a second of 2 pages
        // gets 4 to 5. Skipped exhibits never reach this point, so they use up no numbers.
        e.bates_first = bates_number(plan.case_id, next_bates);
        next_bates += e.pages;
        e.bates_last = bates_number(plan.case_id, next_bates - 1);
        // Both vectors grow together, so sources[i] stays the PDF of bound[i].
        bound.push_back(e);
        sources.push_back(std::move(l));
    }
    if (bound.empty()) return ExportFailure{"None of the documents could be bound into a PDF."};
    plan.exhibits = std::move(bound);
    // Lettered only after the drops, so there are no gaps: if the second of three is skipped, the
    // third becomes B.
    for (std::size_t i = 0; i < plan.exhibits.size(); ++i) {
        plan.exhibits[i].letter = exhibit_letter(i);
    }

    progress("Assembling the binder");
    QPDF out;
    out.emptyPDF();
    QPDFPageDocumentHelper out_pages(out);
    // These loads are outside the per-exhibit try, so an exception here leaves build_binder.
    auto front = load(cover_and_index(plan), "cover");
    auto slips = load(slip_sheets(plan), "slip sheets");
    for (auto& p : QPDFPageDocumentHelper(*front.pdf).getAllPages()) out_pages.addPage(p, false);
    const auto slip_pages = QPDFPageDocumentHelper(*slips.pdf).getAllPages();
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // exhibit pages in `out`, [from, to)
    std::vector<std::size_t> slip_at;
    // Index of the next page to be added. With 2 front pages, the first slip sheet is page 2, a
    // 3-page exhibit spans [3, 6) and the next slip sheet is page 6.
    std::size_t at = out_pages.getAllPages().size();
    for (std::size_t i = 0; i < plan.exhibits.size(); ++i) {
        out_pages.addPage(slip_pages[i], false);
        slip_at.push_back(at++);
        const auto from = at;
        for (auto& p : QPDFPageDocumentHelper(*sources[i].pdf).getAllPages()) {
            out_pages.addPage(p, false);
            ++at;
        }
        spans.emplace_back(from, at);
    }

    // Stamps and bookmarks need the pages as copied into `out`, not the source pages they came
    // from.
    auto all = out_pages.getAllPages();
    // One font object serves every stamp. Helvetica is a standard PDF font and is not embedded.
    auto font = out.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    // Runs on across the spans and passes over slip sheets, repeating the numbering of the first
    // pass.
    int n = 1;
    for (const auto& [from, to] : spans) {
        for (auto k = from; k < to; ++k)
            stamp_page(out, all[k], font, bates_number(plan.case_id, n++));
    }

    auto outlines = out.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    std::vector<QPDFObjectHandle> items;
    items.push_back(outline_item(out, "Exhibit index",
                                 all[1 < all.size() ? 1 : 0].getObjectHandle(), outlines));
    for (std::size_t i = 0; i < plan.exhibits.size(); ++i) {
        items.push_back(
            outline_item(out, "Exhibit " + plan.exhibits[i].letter + " - " + plan.exhibits[i].name,
                         all[slip_at[i]].getObjectHandle(), outlines));
    }
    // Bookmarks form a doubly linked list: the first has no /Prev, the last no /Next.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) items[i].replaceKey("/Prev", items[i - 1]);
        if (i + 1 < items.size()) items[i].replaceKey("/Next", items[i + 1]);
    }
    outlines.replaceKey("/First", items.front());
    outlines.replaceKey("/Last", items.back());
    outlines.replaceKey("/Count",
                        QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
    out.getRoot().replaceKey("/Outlines", outlines);
    // Asks the viewer to open with the bookmarks panel showing.
    out.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));

    progress("Writing the binder");
    QPDFWriter writer(out, out_path.c_str());
    writer.setStaticID(false);
    writer.write();
    // Cover, slip sheets and stamps are not in the earlier sum, so the finished file can pass the
    // limit even when the sources did not.
    if (static_cast<std::int64_t>(std::filesystem::file_size(out_path)) > kMaxExportBytes) {
        std::filesystem::remove(out_path);
        return ExportFailure{
            "The binder came to more than 1 GiB; export fewer exhibits at a "
            "time or choose ZIP."};
    }
    return std::nullopt;
}

}  // namespace merid::server::exhibits
