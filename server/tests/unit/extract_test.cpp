/*
 * Checks the readers that turn a file's bytes into pages of text, one format at a time, and the
 * rules that choose a date and an outcome from what was read. Nearly all input is built in memory;
 * only the old Word document comes from disk. Where OCR runs, the tests also open the rendition
 * with poppler and compare its text layer with the text returned, since the two have to agree for
 * a citation to be found. Input that cannot be read is expected to throw Unreadable, and the tests
 * share no changing state.
 */
#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>

#include "pipeline/extract/doc.hpp"
#include "pipeline/extract/document_date.hpp"
#include "pipeline/extract/docx.hpp"
#include "pipeline/extract/image.hpp"
#include "pipeline/extract/mail_text.hpp"
#include "pipeline/extract/msg.hpp"
#include "pipeline/extract/outcome.hpp"
#include "pipeline/extract/pdf.hpp"
#include "pipeline/extract/spawn.hpp"
#include "unit/extract_fixtures.hpp"

using namespace merid::server::pipeline::extract;
using merid::test::collapsed;

namespace {

// The lines break in mid-sentence, so a test that looks for the whole sentence has to collapse the
// line breaks first.
const std::vector<std::string> kSentence = {"The scaffold plank gave way",
                                            "beneath the worker on the", "third floor landing."};

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every page's text layer as a PDF reader extracts it.
std::vector<std::string> pdf_layer(const std::string& pdf) {
    // poppler reads from the caller's buffer and does not copy it, so pdf must outlive doc; here
    // both last to the end of the call.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    std::vector<std::string> out;
    // A file that does not open gives no pages, which callers notice by checking the size.
    if (!doc) return out;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        // The empty rectangle stands for the whole page. Raw order keeps the words in the order of
        // the content stream, the order the comparisons with the stored text depend on.
        const auto utf8 = p->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
        out.emplace_back(utf8.begin(), utf8.end());
    }
    return out;
}

// The same scan is read upright and turned, and both must give the sentence in reading order. The
// OCR text is searched without regard to case, while the rendition's layer is compared with it as
// it stands, blanks aside.
TEST(OcrTest, ReadsAPlainAndARotatedScanAndLaysTheWordsUnderTheRendition) {
    const auto scan = merid::test::render_first_page(merid::test::text_pdf(kSentence));
    struct Case {
        const char* name;
        int quads;  // clockwise quarter turns of the scan
    };
    for (const Case c : {Case{"upright", 0}, Case{"turned a quarter", 1}}) {
        SCOPED_TRACE(c.name);
        // pixClone only adds a reference to the same image, whereas pixRotateOrth makes a new one.
        // Either way turned has a reference of its own to release beside scan's.
        PixPtr turned(c.quads == 0 ? pixClone(scan.get()) : pixRotateOrth(scan.get(), c.quads));
        const auto png = merid::test::png_bytes(turned.get());
        const auto started = std::chrono::steady_clock::now();
        const auto read = read_image(png, Format::Png);
        std::cout << "[ ocr ] one page (" << c.name << "): "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - started)
                         .count()
                  << " ms\n";
        ASSERT_EQ(read.pages.size(), 1U);
        EXPECT_NE(lower(collapsed(read.pages[0].text))
                      .find("the scaffold plank gave way beneath the worker on the third floor"),
                  std::string::npos)
            << read.pages[0].text;
        EXPECT_EQ(read.ocr_pages, 1);
        // The confidence is optional and is dereferenced below. It is a share from 0 to 1, not a
        // percentage.
        ASSERT_TRUE(read.ocr_confidence);
        EXPECT_GT(*read.ocr_confidence, 0.7);
        EXPECT_LE(*read.ocr_confidence, 1.0);

        // Citations search the viewer's text layer for the stored text: the rendition's layer
        // must hold the same words in the same order.
        ASSERT_EQ(read.rendition.rfind("%PDF-", 0), 0U);
        const auto layer = pdf_layer(read.rendition);
        ASSERT_EQ(layer.size(), 1U);
        EXPECT_EQ(collapsed(layer[0]), collapsed(read.pages[0].text));
    }
}

// The PDF has a page with a text layer followed by a scanned one. Only the second goes through
// OCR, so ocr_pages is 1 out of 2, and the rendition must still hold both pages.
TEST(PdfTest, ScannedPagesAreReadAndSplicedBesideThePagesWithText) {
    const auto scan =
        merid::test::render_first_page(merid::test::text_pdf({"Daily report of the hoist"}));
    const std::vector<std::string> first = {"Deposition of the site safety manager"};
    const auto pdf = merid::test::image_pdf(merid::test::png_bytes(scan.get()), 432, 216, first);
    const auto read = read_pdf(pdf);
    ASSERT_EQ(read.pages.size(), 2U);
    EXPECT_EQ(read.ocr_pages, 1);
    // An exact match, since this text comes from the page's own layer; the OCR page below is only
    // searched, in lower case.
    EXPECT_EQ(collapsed(read.pages[0].text), first[0]);
    EXPECT_NE(lower(read.pages[1].text).find("daily report of the hoist"), std::string::npos);
    const auto layer = pdf_layer(read.rendition);
    ASSERT_EQ(layer.size(), 2U) << "every page, in order";
    EXPECT_EQ(collapsed(layer[0]), collapsed(read.pages[0].text));
    EXPECT_EQ(collapsed(layer[1]), collapsed(read.pages[1].text));
}

// The same PDF is read twice. Unforced, its own text layer is enough and the rendition stays
// empty; forced, that layer is set aside, the page is read by OCR, and a rendition is made to
// match.
TEST(PdfTest, AForcedRetryReadsEveryPageByOcrWhateverItsTextLayer) {
    const auto pdf = merid::test::text_pdf({"Daily report of the hoist"});
    const auto plain = read_pdf(pdf);
    EXPECT_EQ(plain.ocr_pages, 0) << "a page with a text layer is not read by OCR";
    EXPECT_TRUE(plain.rendition.empty());

    const auto forced = read_pdf(pdf, true);
    ASSERT_EQ(forced.pages.size(), 1U);
    EXPECT_EQ(forced.ocr_pages, 1);
    EXPECT_NE(lower(forced.pages[0].text).find("daily report of the hoist"), std::string::npos);
    const auto layer = pdf_layer(forced.rendition);
    ASSERT_EQ(layer.size(), 1U) << "the viewer opens the OCR rendition, whose layer is the text";
    EXPECT_EQ(collapsed(layer[0]), collapsed(forced.pages[0].text));
}

// A blank frame comes first, which shows that it keeps its place: the scan after it is page 2, and
// the rendition has two pages although only one holds words.
TEST(ImageTest, EveryTiffFrameIsAPage) {
    const auto scan =
        merid::test::render_first_page(merid::test::text_pdf({"Hoist inspection record"}));
    PixPtr blank(pixCreate(600, 300, 8));
    pixSetAllArbitrary(blank.get(), 255);
    // A new image has no resolution, so the blank frame is given the 300 dpi at which the scan was
    // rendered.
    pixSetResolution(blank.get(), 300, 300);
    const auto tiff = merid::test::multipage_tiff({blank.get(), scan.get()});
    const auto read = read_image(tiff, Format::Tiff);
    ASSERT_EQ(read.pages.size(), 2U);
    EXPECT_EQ(read.pages[0].page, 1);
    EXPECT_EQ(read.pages[0].text, "");
    EXPECT_EQ(read.pages[1].page, 2);
    EXPECT_NE(lower(read.pages[1].text).find("hoist inspection record"), std::string::npos);
    EXPECT_EQ(read.blank_pages, 1);
    EXPECT_EQ(pdf_layer(read.rendition).size(), 2U);

    // The PNG signature is right but no image follows, so the format is recognised and decoding is
    // what fails.
    EXPECT_THROW(read_image("\x89PNG\r\n\x1A\n not really", Format::Png), Unreadable);
}

// Declares the w and r prefixes that the bodies rely on. body goes in as it is, so it has to be
// well-formed XML.
std::string wrap_document(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
           "<w:body>" +
           body + "</w:body></w:document>";
}

// xml:space="preserve" keeps blanks at the ends of the text. Nothing is escaped, so text must not
// contain & or <.
std::string run(const std::string& text) {
    return R"(<w:r><w:t xml:space="preserve">)" + text + "</w:t></w:r>";
}

std::string para(const std::string& inner) {
    return "<w:p>" + inner + "</w:p>";
}

// The parts of a small Word package, keyed by their path in the zip. The header and the footnotes
// are tied to the document only through the relationships part; the empty w:sectPr in the test
// body names no header. The footnote with id -1 is the separator line and holds no text, and id 1
// is the one the body cites.
std::map<std::string, std::string> docx_parts(const std::string& body) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"word/document.xml", wrap_document(body)},
        {"word/_rels/document.xml.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")" +
             rel +
             R"(header" Target="header1.xml"/>)"
             R"(<Relationship Id="rId2" Type=")" +
             rel +
             R"(footnotes" Target="footnotes.xml"/>)"
             "</Relationships>"},
        {"word/header1.xml",
         R"(<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)" +
             para(run("Kessler Construction v. Harbor Point")) + "</w:hdr>"},
        {"word/footnotes.xml",
         R"(<w:footnotes xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
         R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
         R"(<w:footnote w:id="1">)" +
             para(run("See the site log of June 3.")) + "</w:footnote></w:footnotes>"},
    };
}

// The body has two breaks that count, the explicit one after "Before the break." and the rendered
// one inside "Third page.", which makes three pages. The exact matches on the second and third
// page also show that the header is not repeated there.
TEST(DocxTest, ReadsBodyTablesHeadersAndFootnotesInPages) {
    const std::string body =
        para(run("The foreman reported the fall.") +
             R"(<w:r><w:footnoteReference w:id="1"/></w:r>)") +
        "<w:tbl><w:tr><w:tc>" + para(run("Witness")) + "</w:tc><w:tc>" + para(run("Role")) +
        "</w:tc></w:tr><w:tr><w:tc>" + para(run("M. Ortiz")) + "</w:tc><w:tc>" +
        para(run("Laborer")) + "</w:tc></w:tr></w:tbl>" +
        para(run("Before the break.") + R"(<w:r><w:br w:type="page"/></w:r>)") +
        // Word records its rendered break right after the explicit one: still one break.
        para(R"(<w:r><w:lastRenderedPageBreak/><w:t>Second page text.</w:t></w:r>)") +
        para(
            R"(<w:r><w:t>Third </w:t></w:r><w:r><w:lastRenderedPageBreak/><w:t>page.</w:t></w:r>)") +
        "<w:sectPr/>";
    const auto read = read_docx(merid::test::zip_of(docx_parts(body)));
    ASSERT_EQ(read.pages.size(), 3U);
    const auto first = collapsed(read.pages[0].text);
    EXPECT_EQ(first.rfind("Kessler Construction v. Harbor Point", 0), 0U) << first;
    // The 1 is the footnote's reference mark, set right behind the sentence.
    EXPECT_NE(first.find("The foreman reported the fall.1"), std::string::npos) << first;
    // Cells of a row are joined by " | ", and each row starts a new line, which collapsed turns
    // into a blank.
    EXPECT_NE(first.find("Witness | Role M. Ortiz | Laborer"), std::string::npos) << first;
    EXPECT_NE(first.find("Before the break. 1 See the site log of June 3."), std::string::npos)
        << "the footnote closes the page that cites it: " << first;
    EXPECT_EQ(collapsed(read.pages[1].text), "Second page text. Third");
    EXPECT_EQ(collapsed(read.pages[2].text), "page.");
}

// Each case must throw Unreadable with its own reason. Any other exception type is not caught here
// and would end the test.
TEST(DocxTest, DamagedAndInflatedPackagesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t limit;
        const char* reason;
    };
    // The text alone is 4096 letters, twice the limit of 2048 passed for this case. The lowered
    // limit lets a small package stand in for one that goes past kDocxXmlLimit.
    auto bomb = docx_parts(para(run(std::string(4096, 'a'))));
    const Case cases[] = {
        {"not a zip", "PK\x03\x04 broken", kDocxXmlLimit, "damaged"},
        {"no document part", merid::test::zip_of({{"word/other.xml", "<x/>"}}), kDocxXmlLimit,
         "no document inside"},
        {"inflates past the limit", merid::test::zip_of(bomb), 2048, "zip bomb"},
        {"broken XML", merid::test::zip_of({{"word/document.xml", "<w:document><w:body>"}}),
         kDocxXmlLimit, "damaged"},
    };
    for (const auto& c : cases) {
        try {
            read_docx(c.bytes, c.limit);
            // Reached only when read_docx returns, so a package that is accepted counts as a
            // failure.
            ADD_FAILURE() << c.name << ": read";
        } catch (const Unreadable& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST(DocTest, ReadsACommittedWordDocument) {
    // MERID_FIXTURES is a string literal set by the build, joined to the file name at compile
    // time. A missing file reads as no bytes, which the check below reports before read_doc runs.
    std::ifstream in(MERID_FIXTURES "/site-letter.doc", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    const auto read = read_doc(bytes);
    ASSERT_FALSE(read.pages.empty());
    std::string all;
    // Joins the pages, so the searches do not depend on where the reader divides them.
    for (const auto& p : read.pages) all += p.text + "\n";
    EXPECT_NE(collapsed(all).find("The scaffold plank gave way beneath the worker on the third "
                                  "floor."),
              std::string::npos);
    EXPECT_NE(all.find("Second page: the hoist was inspected"), std::string::npos);

    // The eight bytes are the signature of an OLE compound file. What follows is not one, so the
    // signature alone must not be enough.
    const std::string not_a_document =
        std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + " not a document";
    EXPECT_THROW(read_doc(not_a_document), Unreadable);
}

// The second argument sets the longest running time and the most output to keep. Each limit is
// tested with a program that would pass it: sleep asks for 5 seconds and gets 200 ms, and yes
// prints without end but is held to 4096 bytes.
TEST(SpawnTest, AHelperIsBoundedInTimeAndOutput) {
    const auto slow = run_program({"/bin/sleep", "5"}, {std::chrono::milliseconds(200), 1024});
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timed_out);
    const auto chatty = run_program({"/usr/bin/yes"}, {std::chrono::milliseconds(5000), 4096});
    EXPECT_TRUE(chatty.too_much);
    EXPECT_LE(chatty.out.size(), 4096U);
    const auto relative = run_program({"sleep", "0"});
    EXPECT_FALSE(relative.started) << "no PATH lookup";
    // A shell would split this argument at the semicolon and run x; echo must receive it as one
    // string.
    const auto ok = run_program({"/bin/echo", "a;b $(x)"});
    EXPECT_EQ(ok.exit_code, 0);
    EXPECT_EQ(ok.out, "a;b $(x)\n") << "arguments reach the program untouched, no shell";
}

// The message text is compared in full, so the order of the header lines, the blank line before
// the body and the absence of a final newline are all fixed here.
TEST(MsgTest, ReadsHeadersBodyAndAttachments) {
    merid::test::MsgFixture m;
    m.from_name = "Dana Reyes";
    m.from_address = "dana.reyes@example.com";
    m.to = "Claims Desk";
    m.subject = "Tender of defense";
    m.body = "Please find the incident report attached.";
    // A FILETIME counts steps of 100 ns from the start of 1601. This one is 13354122600 seconds;
    // less the 11644473600 up to 1970 it is Unix time 1709649000, which is 14:30 UTC on the date
    // given.
    m.sent_filetime = 133541226000000000ULL;  // 2024-03-05 14:30 UTC
    m.attachment_name = "Incident Report.pdf";
    m.attachment_bytes = merid::test::text_pdf({"Incident report"});
    const auto read = read_msg(merid::test::msg_of(m));
    ASSERT_EQ(read.pages.size(), 1U);
    EXPECT_EQ(read.pages[0].text,
              "From: Dana Reyes <dana.reyes@example.com>\nTo: Claims Desk\n"
              "Sent: 2024-03-05 14:30 UTC\nSubject: Tender of defense\n\n"
              "Please find the incident report attached.");
    ASSERT_EQ(read.attachments.size(), 1U);
    EXPECT_EQ(read.attachments[0].filename, "Incident Report.pdf");
    EXPECT_EQ(read.attachments[0].bytes, m.attachment_bytes);

    // Only the first four bytes of the OLE signature are there, so there is no directory to read.
    EXPECT_THROW(read_msg("\xD0\xCF\x11\xE0 truncated"), Unreadable);
}

// Word documents and Outlook messages share the OLE container and its signature, so the names of
// the streams have to decide. An e-mail embedded in a Word document keeps its streams below
// ObjectPool, not at the top, and the file stays a Word document. A workbook is a valid container
// of a kind not read here.
TEST(FormatTest, AnOleFileIsToldByTheStreamsAtTheTopOfItsDirectory) {
    const std::string text(600, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        Format format;
    };
    const Case cases[] = {
        {"Word document", merid::test::ole_of({{"WordDocument", text}, {"1Table", text}}),
         Format::Doc},
        {"Word document holding an e-mail",
         merid::test::ole_of(
             {{"WordDocument", text}, {"ObjectPool/_1234/__substg1.0_0037001F", text}}),
         Format::Doc},
        {"Outlook message", merid::test::msg_of({}), Format::Msg},
        {"workbook", merid::test::ole_of({{"Workbook", text}}), Format::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_format(c.bytes), c.format) << c.name;
}

TEST(MailTextTest, HtmlAndCompressedRtfBodiesBecomeText) {
    // Each paragraph gets a line break before and after it, which gives one at the start, two in
    // the middle and one at the end. Style and script content is dropped, &nbsp; becomes a blank,
    // and numbered entities become UTF-8.
    EXPECT_EQ(html_text("<html><head><style>p{}</style></head><body><p>Hello&nbsp;there,</p>"
                        "<p>see <b>item</b> &amp; &#8220;log&#8221;</p><script>x()</script>"
                        "</body></html>"),
              "\nHello there,\n\nsee item & \xE2\x80\x9Clog\xE2\x80\x9D\n");
    // The worked example of the compressed-RTF format.
    const unsigned char compressed[] = {0x2d, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x4c, 0x5a,
                                        0x46, 0x75, 0xf1, 0xc5, 0xc7, 0xa7, 0x03, 0x00, 0x0a, 0x00,
                                        0x72, 0x63, 0x70, 0x67, 0x31, 0x32, 0x35, 0x42, 0x32, 0x0a,
                                        0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20, 0x62, 0x77,
                                        0x05, 0xb0, 0x6c, 0x64, 0x7d, 0x0a, 0x80, 0x0f, 0xa0};
    // The length is passed explicitly because the array contains zero bytes, at which a plain C
    // string would end.
    const auto rtf = decompress_rtf(
        std::string_view(reinterpret_cast<const char*>(compressed), sizeof compressed));
    ASSERT_TRUE(rtf);
    EXPECT_EQ(*rtf, "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n");
    // The control words go, together with the blank that ends \pard and the line break after the
    // last brace.
    EXPECT_EQ(rtf_text(*rtf), "hello world");
    EXPECT_EQ(rtf_text("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}Caf\\'e9\\par "
                       "\\u8220?quoted\\u8221?}"),
              "Caf\xC3\xA9\n\xE2\x80\x9Cquoted\xE2\x80\x9D");
}

// A date in the name wins over one in the text, and within the text the first valid date wins
// whatever its form.
TEST(DocumentDateTest, FindsTheDateInTheNameElseTheText) {
    struct Case {
        const char* filename;
        const char* text;
        std::optional<std::string> date;
    };
    // 03.05.24 is read month first and its two-digit year as 2024. February 29, 2024 stands
    // because that is a leap year, while 2/30/2024 is no date and the search goes on to
    // 04/11/2022. In 12345678 the month would be 56, so a number of eight digits is not enough.
    const Case cases[] = {
        {"2024-03-05 Tender Letter.pdf", "dated January 2, 2023", "2024-03-05"},
        {"Report_20230117.pdf", "", "2023-01-17"},
        {"scan 03.05.24.pdf", "", "2024-03-05"},
        {"Letter.pdf", "Re: claim\nFebruary 29, 2024\nDear Sir", "2024-02-29"},
        {"Letter.pdf", "Sent 2/30/2024 and then 04/11/2022", "2022-04-11"},
        {"Letter.pdf", "Invoice 12345678 for 19.99", std::nullopt},
        {"Letter.pdf", "Sept. 3rd, 2021 and 2020-01-01", "2021-09-03"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_document_date(c.filename, c.text), c.date) << c.filename << " / " << c.text;
    }
}

// The verdict says what became of the text, the state whether someone still has to act. A picture
// file without words is skipped as a photograph, while a PDF with marks but no words is junk and
// asks for attention.
TEST(OutcomeTest, EachRunEndsInOneOutcomeAndState) {
    struct Case {
        const char* name;
        OutcomeFacts facts;
        Verdict verdict;
        const char* reason;  // prefix
        const char* state;
    };
    // The arguments are the format, the number of pages, the pages read by OCR, the blank pages,
    // and whether any text was found. The remaining facts keep their defaults, and the variants
    // below set them by hand.
    auto facts = [](Format f, int pages, int ocr, int blank, bool text) {
        OutcomeFacts x;
        x.format = f;
        x.pages = pages;
        x.ocr_pages = ocr;
        x.blank_pages = blank;
        x.has_text = text;
        return x;
    };
    auto failed = facts(Format::Pdf, 0, 0, 0, false);
    failed.failure = "The PDF is password-protected.";
    auto open = facts(Format::Pdf, 2, 0, 0, true);
    // Open work changes only the state: the document counts as indexed but stays active and not
    // complete.
    open.work_open = true;
    auto dismissed_junk = facts(Format::Pdf, 2, 2, 0, false);
    // Setting a document aside moves it from attention_required to accepted_terminal and leaves
    // verdict and reason as they were.
    dismissed_junk.dismissed = true;
    auto dismissed_failure = failed;
    dismissed_failure.dismissed = true;
    // In "marks, no words" one of the three pages is blank, so the reason speaks of marks on 3 - 1
    // = 2 pages. A document is skipped as blank only when its blank pages equal its pages, as with
    // 2 of 2 in "blank scan".
    const Case cases[] = {
        {"text layer", facts(Format::Pdf, 3, 0, 0, true), Verdict::Indexed, "", "complete"},
        {"scan read", facts(Format::Pdf, 3, 3, 0, true), Verdict::Indexed, "", "complete"},
        {"picture", facts(Format::Jpeg, 1, 1, 0, false), Verdict::Skipped, "photograph",
         "accepted_terminal"},
        {"blank image", facts(Format::Png, 1, 1, 1, false), Verdict::Skipped, "blank",
         "accepted_terminal"},
        {"blank scan", facts(Format::Pdf, 2, 2, 2, false), Verdict::Skipped, "blank",
         "accepted_terminal"},
        {"empty docx", facts(Format::Docx, 1, 0, 0, false), Verdict::Skipped, "no_text_found",
         "accepted_terminal"},
        {"empty text", facts(Format::Text, 1, 0, 0, false), Verdict::Skipped, "no_text_found",
         "accepted_terminal"},
        {"marks, no words", facts(Format::Pdf, 3, 3, 1, false), Verdict::Junk,
         "no_text_recoverable: OCR found marks on 2 pages", "attention_required"},
        {"unreadable", failed, Verdict::Failed, "The PDF is password-protected.",
         "attention_required"},
        {"work still open", open, Verdict::Indexed, "", "active"},
        {"junk set aside", dismissed_junk, Verdict::Junk,
         "no_text_recoverable:", "accepted_terminal"},
        {"failure set aside", dismissed_failure, Verdict::Failed, "The PDF", "accepted_terminal"},
    };
    for (const auto& c : cases) {
        const auto o = decide_outcome(c.facts);
        EXPECT_EQ(o.verdict, c.verdict) << c.name;
        // rfind with position 0 matches only at the start, so c.reason is compared as a prefix;
        // the empty reason of the indexed rows matches whatever text is there.
        EXPECT_EQ(o.reason.rfind(c.reason, 0), 0U) << c.name << ": " << o.reason;
        EXPECT_EQ(o.operational_state, c.state) << c.name;
    }
}

}  // namespace
