// The .docx writer with hostile text: every part stays well-formed XML, control characters and
// bytes that are not UTF-8 are dropped and the rest of the text is kept, and the same draft
// always gives the same bytes.

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "workflows/docx.hpp"

using namespace merid::server::workflows;

namespace {

// Spreads control characters through the letter, signature, body and footnote, and puts markup
// characters and a "]]>" in the title and caption. It takes no input, so two calls give equal
// drafts.
Draft hostile() {
    Draft d;
    d.title = "Answer <of> \"Acme\" & Sons";
    d.form = Form::CourtPaper;
    d.caption = {"Supreme Court", "Kings", "1/2027", "O'Brien v. Acme ]]> Corp."};
    d.letter = {"Firm\x01 LLP", "2027-01-02", {"Carrier\x0b Co."}, {"Re\x1f line"}};
    d.signature = {"Ann \x7f Lee"};
    Paragraph p;
    p.style = Style::Numbered;
    // The literal is split because a hex escape takes every hex digit after it: "\x01b" would be
    // read as the single byte 0x1b.
    p.spans.push_back({Span::Kind::Text,
                       "a\x01"
                       "b\x0c"
                       "c<d>&e\xff"
                       "f\xef\xbf\xbeg\xc3\xa9h",
                       1});
    p.spans.push_back({Span::Kind::Gap, gap_text("x & <y>"), 0});
    d.body.push_back(p);
    d.footnotes.push_back({12, 2, 0, 4, "Accident report, Doc #12, p. 2", "q\x02uote \"x\" <y>"});
    return d;
}

// The leading "//" searches from the document root, whichever node is passed. Runs are joined with
// no separator, so a phrase split across runs is still found.
std::string all_text(const pugi::xml_node& n) {
    std::string out;
    for (const auto& t : n.select_nodes("//w:t")) out += t.node().text().get();
    return out;
}

}  // namespace

// The NUL case passes its length, since a plain literal would stop at the NUL. The surrogate bytes
// would decode to U+D800, and the overlong ones to "/".
TEST(WorkflowsDocx, XmlSafeDropsWhatXmlCannotCarryAndKeepsTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"tab\tnew\nline\r", "tab\tnew\nline\r"},
        {std::string("nul\0x", 5), "nulx"},
        {"bell\x07 vt\x0b ff\x0c esc\x1b", "bell vt ff esc"},
        {"bad \xff\xfe byte", "bad  byte"},
        {"cut \xe2\x80", "cut "},
        {"nonchar \xef\xbf\xbe\xef\xbf\xbf", "nonchar "},
        {"surrogate \xed\xa0\x80", "surrogate "},
        {"overlong \xe0\x80\xaf", "overlong "},
        {"Zoë “quoted” — §240(1) 😀", "Zoë “quoted” — §240(1) 😀"},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_safe(c.in), c.out) << c.in;
}

TEST(WorkflowsDocx, HostileTextLeavesEveryPartWellFormedAndTheSameDraftTheSameBytes) {
    const auto d = hostile();
    for (const auto& [name, xml] : docx_parts(d)) {
        pugi::xml_document doc;
        const auto ok = doc.load_buffer(xml.data(), xml.size());
        ASSERT_TRUE(ok) << name << ": " << ok.description();
        // pugixml accepts raw control characters, so a successful parse does not prove their
        // absence. Without the unsigned cast, UTF-8 bytes could be negative and count as below
        // 0x20.
        for (const char ch : xml) {
            const auto u = static_cast<unsigned char>(ch);
            EXPECT_FALSE(u < 0x20 && u != '\t' && u != '\n' && u != '\r') << name;
        }
        if (name == "word/document.xml") {
            const auto text = all_text(doc);
            // Parsing has already turned entities back into characters, so this compares against
            // the literal <d>&.
            EXPECT_NE(text.find("abc<d>&efgéh"), std::string::npos) << text;
            EXPECT_NE(text.find("[ATTORNEY TO CONFIRM: x & <y>]"), std::string::npos);
            EXPECT_NE(text.find("O'Brien"), std::string::npos);
            EXPECT_NE(xml.find("<w:highlight w:val=\"yellow\"/>"), std::string::npos);
            EXPECT_NE(xml.find("<w:footnoteReference w:id=\"1\"/>"), std::string::npos);
        }
        if (name == "word/footnotes.xml") {
            EXPECT_NE(all_text(doc).find("Accident report, Doc #12, p. 2: “quote \"x\" <y>”"),
                      std::string::npos)
                << all_text(doc);
        }
    }
    // The second draft is built afresh, so equality must come from content, not from a shared
    // object.
    EXPECT_EQ(build_docx(d), build_docx(hostile()));
}
