/*
 * Turns a Draft into the bytes of a .docx, all in memory. build_docx passes the draft to
 * docx_parts, which has one builder make the XML of each part, and zip_parts packs the list in its
 * order. document() runs before numbering(), because it counts the numbered lists that numbering()
 * must declare. The parts refer to each other through relationship, style, list and footnote ids
 * written out in separate functions, so an id has to change on both sides together. Draft text
 * goes through xml_safe before it enters a tree, and pugixml escapes markup characters on saving.
 */
#include "workflows/docx.hpp"

#include <zip.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace merid::server::workflows {

namespace {

// XML namespaces are compared as exact strings, so these are identifiers and must keep their
// spelling.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";
// Ends in a slash because the builders append the kind of part to it, such as "styles" or
// "officeDocument".
constexpr const char* kRelBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The length of the UTF-8 sequence that starts with `lead`, 0 when it cannot start one.
int utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms of ASCII, 80 to BF are continuation bytes, and F5
    // upward would pass U+10FFFF; all of these fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// pugixml may deliver the document in several chunks, so write appends to what came before.
struct XmlText : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Raw format adds no indentation, which keeps stray whitespace out of the parts. pugixml's own
// declaration is turned off because the one written here carries standalone="yes".
std::string serialize(const pugi::xml_document& doc) {
    XmlText w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + w.out;
}

pugi::xml_node add(pugi::xml_node parent, const char* name) {
    return parent.append_child(name);
}

// Cleaning the value also removes NUL characters, which would otherwise cut it short at c_str().
void attr(pugi::xml_node n, const char* name, const std::string& value) {
    n.append_attribute(name).set_value(xml_safe(value).c_str());
}

// <w:name w:val="value"/>
pugi::xml_node val(pugi::xml_node parent, const char* name, const std::string& value) {
    auto n = add(parent, name);
    attr(n, "w:val", value);
    return n;
}

// Callers fill this by position: {true, false, true} is bold, not italic, highlighted. The order
// of the members is therefore part of the interface.
struct RunStyle {
    bool bold = false, italic = false, highlight = false;
    int half_points = 0;  // 0: the paragraph style's size
};

// Adds one run of uniformly formatted text. The property elements follow the order the
// WordprocessingML schema sets (b, i, sz, highlight), and w:rPr has to come before w:t.
void text_run(pugi::xml_node p, const std::string& text, const RunStyle& style = {}) {
    auto r = add(p, "w:r");
    if (style.bold || style.italic || style.highlight || style.half_points) {
        auto pr = add(r, "w:rPr");
        if (style.bold) add(pr, "w:b");
        if (style.italic) add(pr, "w:i");
        if (style.half_points) val(pr, "w:sz", std::to_string(style.half_points));
        if (style.highlight) val(pr, "w:highlight", "yellow");
    }
    auto t = add(r, "w:t");
    // Without this a reader may trim the spaces at the ends of a run, and neighbouring runs such
    // as "Index No. " and its number would touch.
    t.append_attribute("xml:space").set_value("preserve");
    t.text().set(xml_safe(text).c_str());
}

void break_run(pugi::xml_node p) {
    add(add(p, "w:r"), "w:br");
}

// Creates w:pPr only when a style, an alignment or single spacing is asked for. Callers that add
// properties later through p.child("w:pPr") depend on that: on a plain paragraph the child is a
// null node, and pugixml ignores additions to it.
pugi::xml_node paragraph(pugi::xml_node body, const char* style = nullptr, const char* jc = nullptr,
                         bool single = false) {
    auto p = add(body, "w:p");
    if (style || jc || single) {
        auto pr = add(p, "w:pPr");
        if (style) val(pr, "w:pStyle", style);
        if (single) {
            auto sp = add(pr, "w:spacing");
            // With lineRule "auto" the unit is 1/240 of a line, so 240 is single spacing. Set on
            // the paragraph, it overrides the document default, which is 480 (double) for court
            // papers.
            attr(sp, "w:line", "240");
            attr(sp, "w:lineRule", "auto");
            attr(sp, "w:after", "0");
        }
        if (jc) val(pr, "w:jc", jc);
    }
    return p;
}

// The id must be one that footnotes() writes, where the draft's first footnote has id 1.
void footnote_reference(pugi::xml_node p, int id) {
    auto r = add(p, "w:r");
    val(add(r, "w:rPr"), "w:rStyle", "FootnoteReference");
    attr(add(r, "w:footnoteReference"), "w:id", std::to_string(id));
}

// Declares both prefixes on the root element; document() needs r: for the footer reference, the
// others use w: alone.
pugi::xml_node root(pugi::xml_document& doc, const char* name) {
    auto n = doc.append_child(name);
    attr(n, "xmlns:w", kW);
    attr(n, "xmlns:r", kR);
    return n;
}

// Tells the reader the type of each part. The extension defaults cover the .rels files, and the
// overrides name the other parts. An override's name is the archive path from docx_parts with a
// slash in front: "word/styles.xml" is "/word/styles.xml" here.
std::string content_types() {
    pugi::xml_document doc;
    auto types = doc.append_child("Types");
    attr(types, "xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
    const auto def = [&](const char* ext, const char* type) {
        auto d = add(types, "Default");
        attr(d, "Extension", ext);
        attr(d, "ContentType", type);
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    const auto over = [&](const char* part, const std::string& type) {
        auto o = add(types, "Override");
        attr(o, "PartName", part);
        attr(o, "ContentType", type);
    };
    const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    over("/word/document.xml", wml + "document.main+xml");
    over("/word/styles.xml", wml + "styles+xml");
    over("/word/settings.xml", wml + "settings+xml");
    over("/word/numbering.xml", wml + "numbering+xml");
    over("/word/footnotes.xml", wml + "footnotes+xml");
    over("/word/footer1.xml", wml + "footer+xml");
    over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    return serialize(doc);
}

// The entry point of the package: a reader starts here to find the main document and the core
// properties. Targets are relative to the package root.
std::string package_rels() {
    pugi::xml_document doc;
    auto rels = doc.append_child("Relationships");
    attr(rels, "xmlns", kPkgRels);
    auto a = add(rels, "Relationship");
    attr(a, "Id", "rId1");
    attr(a, "Type", std::string(kRelBase) + "officeDocument");
    attr(a, "Target", "word/document.xml");
    auto b = add(rels, "Relationship");
    attr(b, "Id", "rId2");
    attr(b, "Type",
         "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
    attr(b, "Target", "docProps/core.xml");
    return serialize(doc);
}

// Links the main document to its companion parts, with targets relative to the word/ folder.
std::string document_rels() {
    pugi::xml_document doc;
    auto rels = doc.append_child("Relationships");
    attr(rels, "xmlns", kPkgRels);
    const char* parts[][2] = {{"styles", "styles.xml"},
                              {"settings", "settings.xml"},
                              {"numbering", "numbering.xml"},
                              {"footnotes", "footnotes.xml"},
                              {"footer", "footer1.xml"}};
    int n = 0;
    // Ids follow the array order, from rId1 for styles to rId5 for the footer. document() names
    // "rId5" in its footer reference, so a new part belongs at the end of the array.
    for (const auto& part : parts) {
        auto r = add(rels, "Relationship");
        attr(r, "Id", "rId" + std::to_string(++n));
        attr(r, "Type", std::string(kRelBase) + part[0]);
        attr(r, "Target", part[1]);
    }
    return serialize(doc);
}

std::string core_properties(const Draft& d) {
    pugi::xml_document doc;
    auto cp = doc.append_child("cp:coreProperties");
    attr(cp, "xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    attr(cp, "xmlns:dc", "http://purl.org/dc/elements/1.1/");
    attr(cp, "xmlns:dcterms", "http://purl.org/dc/terms/");
    attr(cp, "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    add(cp, "dc:title").text().set(xml_safe(d.title).c_str());
    add(cp, "dc:creator").text().set(xml_safe(d.letter.firm).c_str());
    // Only the length is tested, as a sign of a YYYY-MM-DD date: "2025-03-14" becomes
    // "2025-03-14T00:00:00Z". A date of another length leaves the element out.
    if (d.date.size() == 10) {
        auto created = add(cp, "dcterms:created");
        attr(created, "xsi:type", "dcterms:W3CDTF");
        created.text().set(xml_safe(d.date + "T00:00:00Z").c_str());
    }
    return serialize(doc);
}

// Defines the defaults and the named styles. The style ids given here are the strings that
// paragraph() and footnote_reference() are called with, so renaming one means changing its users
// as well.
std::string styles(const Draft& d) {
    pugi::xml_document doc;
    auto s = root(doc, "w:styles");
    auto defaults = add(s, "w:docDefaults");
    auto rpr = add(add(defaults, "w:rPrDefault"), "w:rPr");
    auto fonts = add(rpr, "w:rFonts");
    // The four attributes cover different character ranges; naming the same font in each keeps the
    // face from changing within a line.
    for (const char* a : {"w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"})
        attr(fonts, a, "Times New Roman");
    // Font sizes count half-points, so 24 is 12 pt; szCs is the same size for complex scripts.
    val(rpr, "w:sz", "24");
    val(rpr, "w:szCs", "24");
    auto ppr = add(add(defaults, "w:pPrDefault"), "w:pPr");
    auto spacing = add(ppr, "w:spacing");
    // Spacing after a paragraph counts twentieths of a point, so 160 is 8 pt. The line value
    // counts 1/240 of a line: 480 is double spacing for court papers, 264 is 1.1 lines for the
    // other forms.
    attr(spacing, "w:after", d.form == Form::CourtPaper ? "0" : "160");
    attr(spacing, "w:line", d.form == Form::CourtPaper ? "480" : "264");
    attr(spacing, "w:lineRule", "auto");

    const auto style = [&](const char* type, const char* id, const char* name) {
        auto st = add(s, "w:style");
        attr(st, "w:type", type);
        attr(st, "w:styleId", id);
        val(st, "w:name", name);
        return st;
    };
    auto normal = style("paragraph", "Normal", "Normal");
    // Marks the style that paragraphs without a w:pStyle take, such as those from paragraph(body).
    attr(normal, "w:default", "1");
    add(normal, "w:qFormat");

    auto title = style("paragraph", "Title", "Title");
    val(title, "w:basedOn", "Normal");
    auto tp = add(title, "w:pPr");
    val(tp, "w:jc", "center");
    auto tr = add(title, "w:rPr");
    add(tr, "w:b");
    val(tr, "w:sz", "24");

    auto heading = style("paragraph", "Heading1", "heading 1");
    val(heading, "w:basedOn", "Normal");
    auto hp = add(heading, "w:pPr");
    // Keeps a heading on the same page as the paragraph after it.
    add(hp, "w:keepNext");
    auto hs = add(hp, "w:spacing");
    attr(hs, "w:before", "240");
    auto hr = add(heading, "w:rPr");
    add(hr, "w:b");
    add(hr, "w:u").append_attribute("w:val").set_value("single");

    auto list = style("paragraph", "ListParagraph", "List Paragraph");
    val(list, "w:basedOn", "Normal");
    auto lp = add(list, "w:pPr");
    auto ind = add(lp, "w:ind");
    // The text sits 720 twentieths of a point (half an inch) in, and the hanging 360 pulls the
    // first line back to a quarter inch, where the number or bullet stands.
    attr(ind, "w:left", "720");
    attr(ind, "w:hanging", "360");

    auto fn = style("paragraph", "FootnoteText", "footnote text");
    // Based on Normal, so it would inherit the double spacing of a court paper; the spacing below
    // sets footnotes single again.
    val(fn, "w:basedOn", "Normal");
    auto fp = add(fn, "w:pPr");
    auto fs = add(fp, "w:spacing");
    attr(fs, "w:after", "0");
    attr(fs, "w:line", "240");
    attr(fs, "w:lineRule", "auto");
    auto fr = add(fn, "w:rPr");
    val(fr, "w:sz", "20");
    val(fr, "w:szCs", "20");

    auto ref = style("character", "FootnoteReference", "footnote reference");
    val(add(ref, "w:rPr"), "w:vertAlign", "superscript");

    auto footer = style("paragraph", "Footer", "footer");
    val(footer, "w:basedOn", "Normal");
    auto ftp = add(footer, "w:pPr");
    auto fts = add(ftp, "w:spacing");
    attr(fts, "w:line", "240");
    attr(fts, "w:lineRule", "auto");
    val(ftp, "w:jc", "center");
    val(add(footer, "w:rPr"), "w:sz", "20");
    return serialize(doc);
}

// Names the two separator notes, whose ids -1 and 0 must match the ones written by footnotes().
std::string settings() {
    pugi::xml_document doc;
    auto s = root(doc, "w:settings");
    auto fp = add(s, "w:footnotePr");
    attr(add(fp, "w:footnote"), "w:id", "-1");
    attr(add(fp, "w:footnote"), "w:id", "0");
    return serialize(doc);
}

// Bullets are list 1; each run of numbered paragraphs gets a list of its own, numbered from 1.
std::string numbering(int numbered_lists) {
    pugi::xml_document doc;
    auto n = root(doc, "w:numbering");
    const auto abstract = [&](int id, const char* fmt, const std::string& text) {
        auto a = add(n, "w:abstractNum");
        attr(a, "w:abstractNumId", std::to_string(id));
        auto lvl = add(a, "w:lvl");
        attr(lvl, "w:ilvl", "0");
        val(lvl, "w:start", "1");
        val(lvl, "w:numFmt", fmt);
        val(lvl, "w:lvlText", text);
        val(lvl, "w:lvlJc", "left");
        auto ind = add(add(lvl, "w:pPr"), "w:ind");
        attr(ind, "w:left", "720");
        attr(ind, "w:hanging", "360");
    };
    // The schema wants the abstract definitions ahead of the w:num elements that use them, so both
    // are written first.
    abstract(0, "decimal", "%1.");
    abstract(1, "bullet", "•");
    auto bullets = add(n, "w:num");
    attr(bullets, "w:numId", "1");
    val(bullets, "w:abstractNumId", "1");
    // Ids start at 2 because the bullets hold 1. With two numbered lists this writes ids 2 and 3,
    // the same values document() reaches as its running count plus one.
    for (int i = 0; i < numbered_lists; ++i) {
        auto num = add(n, "w:num");
        attr(num, "w:numId", std::to_string(i + 2));
        val(num, "w:abstractNumId", "0");
        // All numbered lists share abstract definition 0; without the restart a later list would
        // go on counting from the one before.
        auto o = add(num, "w:lvlOverride");
        attr(o, "w:ilvl", "0");
        val(o, "w:startOverride", "1");
    }
    return serialize(doc);
}

// Writes the notes the body refers to, after the two separator entries. Each note shows its own
// number, then the source and the quotation.
std::string footnotes(const Draft& d) {
    pugi::xml_document doc;
    auto fs = root(doc, "w:footnotes");
    const auto separator = [&](const char* type, const char* id, const char* mark) {
        auto f = add(fs, "w:footnote");
        attr(f, "w:type", type);
        attr(f, "w:id", id);
        auto p = add(f, "w:p");
        auto pr = add(p, "w:pPr");
        auto sp = add(pr, "w:spacing");
        attr(sp, "w:after", "0");
        attr(sp, "w:line", "240");
        attr(sp, "w:lineRule", "auto");
        add(add(p, "w:r"), mark);
    };
    separator("separator", "-1", "w:separator");
    separator("continuationSeparator", "0", "w:continuationSeparator");
    // Ids are the position plus one, so footnotes[0] has id 1. A span's footnote value of 0 is
    // thus free to mean that it has none.
    for (std::size_t i = 0; i < d.footnotes.size(); ++i) {
        const auto& c = d.footnotes[i];
        auto f = add(fs, "w:footnote");
        attr(f, "w:id", std::to_string(i + 1));
        auto p = paragraph(f, "FootnoteText");
        auto r = add(p, "w:r");
        val(add(r, "w:rPr"), "w:rStyle", "FootnoteReference");
        // Draws the note's number inside the note itself; the mark in the body comes from
        // footnote_reference().
        add(r, "w:footnoteRef");
        text_run(p, " " + c.source + ": “" + c.quote + "”");
    }
    return serialize(doc);
}

// Builds "Page N" with a PAGE field. A field is a sequence of runs that must stay in this order:
// begin, instruction, separate, cached result, end.
std::string footer() {
    pugi::xml_document doc;
    auto ftr = root(doc, "w:ftr");
    auto p = paragraph(ftr, "Footer");
    text_run(p, "Page ");
    const auto field = [&](const char* type) {
        attr(add(add(p, "w:r"), "w:fldChar"), "w:fldCharType", type);
    };
    field("begin");
    auto instr = add(add(p, "w:r"), "w:instrText");
    instr.append_attribute("xml:space").set_value("preserve");
    instr.text().set(" PAGE ");
    field("separate");
    // The cached result, shown until the reader's program computes the real page number.
    text_run(p, "1");
    field("end");
    return serialize(doc);
}

// Lays out the court caption: court and county lines, then a two-column table with the parties on
// the left and the index number and title on the right. Missing facts appear as highlighted gap
// text, so the layout stays whole.
void caption_block(pugi::xml_node body, const Draft& d) {
    const auto& c = d.caption;
    text_run(paragraph(body, nullptr, "left", true), "SUPREME COURT OF THE STATE OF NEW YORK",
             {true});
    std::string county = c.county;
    for (auto& ch : county) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto cp = paragraph(body, nullptr, "left", true);
    // Two runs are used here so that the highlight covers the gap alone and not the words before
    // it.
    if (county.empty()) {
        text_run(cp, "COUNTY OF ", {true});
        text_run(cp, gap_text("county"), {true, false, true});
    } else {
        text_run(cp, "COUNTY OF " + county, {true});
    }
    auto tbl = add(body, "w:tbl");
    auto tpr = add(tbl, "w:tblPr");
    auto tw = add(tpr, "w:tblW");
    // The widths are in twentieths of a point: 5760 + 3600 = 9360, which is the 12240 page width
    // less two margins of 1440. A change to the page setup in document() has to be carried over
    // here.
    attr(tw, "w:w", "9360");
    attr(tw, "w:type", "dxa");
    auto grid = add(tbl, "w:tblGrid");
    attr(add(grid, "w:gridCol"), "w:w", "5760");
    attr(add(grid, "w:gridCol"), "w:w", "3600");
    auto tr = add(tbl, "w:tr");
    // Adds a cell to the single row, so the calls must run from left to right. A cell needs at
    // least one paragraph to be valid, which the code after each call supplies.
    const auto cell = [&](int width, bool bordered) {
        auto tc = add(tr, "w:tc");
        auto pr = add(tc, "w:tcPr");
        auto w = add(pr, "w:tcW");
        attr(w, "w:w", std::to_string(width));
        attr(w, "w:type", "dxa");
        if (bordered) {
            auto b = add(pr, "w:tcBorders");
            for (const char* side : {"w:top", "w:bottom", "w:right"}) {
                auto e = add(b, side);
                attr(e, "w:val", "single");
                attr(e, "w:sz", "8");
                attr(e, "w:space", "0");
                attr(e, "w:color", "000000");
            }
        }
        return tc;
    };
    auto left = cell(5760, true);
    std::string plaintiff = c.caption, defendant;
    // Splits at the first " v. ": in "Roe v. Acme Corp." it is found at 3, so the plaintiff is
    // "Roe" and the defendant starts at 7 with "Acme Corp.". Without that separator the whole
    // caption counts as the plaintiff and the defendant's line is left out.
    if (const auto at = c.caption.find(" v. "); at != std::string::npos) {
        plaintiff = c.caption.substr(0, at);
        defendant = c.caption.substr(at + 4);
    }
    if (plaintiff.empty()) {
        text_run(paragraph(left, nullptr, nullptr, true), gap_text("caption"),
                 {false, false, true});
    } else {
        text_run(paragraph(left, nullptr, nullptr, true), plaintiff + ",");
        text_run(paragraph(left, nullptr, "center", true), "Plaintiff,", {false, true});
        text_run(paragraph(left, nullptr, "center", true), "- against -");
        if (!defendant.empty()) text_run(paragraph(left, nullptr, nullptr, true), defendant + ",");
        text_run(paragraph(left, nullptr, "center", true), "Defendants.", {false, true});
    }
    auto right = cell(3600, false);
    auto ip = paragraph(right, nullptr, nullptr, true);
    text_run(ip, "Index No. ");
    if (c.index_number.empty()) {
        text_run(ip, gap_text("index number"), {false, false, true});
    } else {
        text_run(ip, c.index_number);
    }
    paragraph(right, nullptr, nullptr, true);
    text_run(paragraph(right, nullptr, nullptr, true), d.title, {true});
    paragraph(body, nullptr, nullptr, true);
}

// Highlights the whole line when it starts with the marker; a marker further along does not count
// here.
void plain_or_gap(pugi::xml_node p, const std::string& line, RunStyle style = {}) {
    const bool gap = line.rfind("[ATTORNEY TO CONFIRM:", 0) == 0;
    style.highlight = style.highlight || gap;
    text_run(p, line, style);
}

// Writes the letterhead, date, addressee, Re: lines and salutation that come before the draft's
// own paragraphs.
void letter_block(pugi::xml_node body, const Draft& d) {
    const auto& l = d.letter;
    text_run(paragraph(body, "Title", "center", true), l.firm.empty() ? "Law Offices" : l.firm,
             {true, false, false, 32});
    text_run(paragraph(body, nullptr, "center", true), "Attorneys at Law", {false, true});
    paragraph(body);
    text_run(paragraph(body), l.date);
    // The address is one paragraph with line breaks, so no paragraph spacing falls between its
    // lines. The first line gets no break in front of it.
    auto addr = paragraph(body, nullptr, nullptr, true);
    for (std::size_t i = 0; i < l.addressee.size(); ++i) {
        if (i) break_run(addr);
        plain_or_gap(addr, l.addressee[i]);
    }
    paragraph(body);
    auto re = paragraph(body, nullptr, nullptr, true);
    text_run(re, "Re:\t", {true});
    for (std::size_t i = 0; i < l.re.size(); ++i) {
        if (i) {
            break_run(re);
            text_run(re, "\t");
        }
        const auto& line = l.re[i];
        // "Index No. [ATTORNEY TO CONFIRM: …]": the label plain, the gap highlighted.
        if (const auto g = line.find("[ATTORNEY TO CONFIRM:"); g != std::string::npos && g > 0) {
            text_run(re, line.substr(0, g), {true});
            text_run(re, line.substr(g), {true, false, true});
        } else {
            plain_or_gap(re, line, {true});
        }
    }
    paragraph(body);
    text_run(paragraph(body), "Dear Sir or Madam:");
}

// Heads an outline with the privilege line and the case name. A missing caption shows as a
// highlighted gap, while a missing index number is simply left out.
void outline_block(pugi::xml_node body, const Draft& d) {
    text_run(paragraph(body, nullptr, "right", true),
             "Privileged & Confidential — Attorney Work Product", {false, true});
    auto p = paragraph(body, nullptr, "center", true);
    if (d.caption.caption.empty()) {
        text_run(p, gap_text("caption"), {false, true, true});
    } else {
        text_run(p, d.caption.caption, {false, true});
    }
    if (!d.caption.index_number.empty())
        text_run(p, " · Index No. " + d.caption.index_number, {false, true});
}

// Closes every form: a letter gets its complimentary close, the other two a date line and
// "Respectfully submitted,".
void signature_block(pugi::xml_node body, const Draft& d) {
    paragraph(body);
    const auto indented = [&](const std::string& text, RunStyle style = {}) {
        auto p = paragraph(body, nullptr, nullptr, true);
        // The w:pPr exists because the paragraph was made with single spacing. The indent of 4320
        // twentieths of a point moves the block three inches to the right.
        auto ind = add(p.child("w:pPr"), "w:ind");
        attr(ind, "w:left", "4320");
        plain_or_gap(p, text, style);
    };
    if (d.form == Form::Letter) {
        indented("Very truly yours,");
    } else {
        indented("Dated: " + d.letter.date);
        indented("Respectfully submitted,");
    }
    indented(" ");
    indented("______________________________");
    // The first signature line is bold; the rest are plain unless they start with the gap marker.
    for (std::size_t i = 0; i < d.signature.size(); ++i) indented(d.signature[i], {i == 0});
}

// Builds the main part: the opening block for the form, the draft's paragraphs, the signature and
// the page setup. numbered_lists is an output, reset here and raised for each numbered list
// started; numbering() must be given its final value or paragraphs would name lists that do not
// exist.
std::string document(const Draft& d, int& numbered_lists) {
    pugi::xml_document doc;
    auto root_node = root(doc, "w:document");
    auto body = add(root_node, "w:body");
    if (d.form == Form::CourtPaper) caption_block(body, d);
    if (d.form == Form::Letter) letter_block(body, d);
    if (d.form == Form::Outline) outline_block(body, d);
    numbered_lists = 0;
    bool in_list = false;
    for (const auto& para : d.body) {
        // The court paper's title is in its caption.
        if (para.style == Style::Title && d.form == Form::CourtPaper) continue;
        pugi::xml_node p;
        switch (para.style) {
            case Style::Title:
                p = paragraph(body, "Title");
                break;
            case Style::Heading:
                p = paragraph(body, "Heading1");
                break;
            case Style::Numbered:
            case Style::Bullet: {
                p = paragraph(body, "ListParagraph");
                // A new list starts only at the first numbered paragraph after a heading or title,
                // or at the first of all. Body and bullet paragraphs in between leave in_list set,
                // so the numbers run on past them.
                if (para.style == Style::Numbered && !in_list) ++numbered_lists;
                auto num = add(p.child("w:pPr"), "w:numPr");
                val(num, "w:ilvl", "0");
                // The first numbered list has a count of 1 and so uses id 2, since id 1 is the
                // bullet list.
                val(num, "w:numId",
                    para.style == Style::Bullet ? "1" : std::to_string(numbered_lists + 1));
                break;
            }
            case Style::Body:
                p = paragraph(body);
                break;
        }
        if (para.style == Style::Numbered) in_list = true;
        if (para.style == Style::Heading || para.style == Style::Title) in_list = false;
        for (const auto& s : para.spans) {
            // A span with no text still gets its footnote mark below, but no empty run.
            if (!s.text.empty()) {
                text_run(p, s.text, {s.kind == Span::Kind::Bold, false, s.kind == Span::Kind::Gap});
            }
            if (s.footnote) footnote_reference(p, s.footnote);
        }
    }
    signature_block(body, d);
    // The section properties have to be the last child of the body, so this stays after the
    // signature block.
    auto sect = add(body, "w:sectPr");
    auto fref = add(sect, "w:footerReference");
    attr(fref, "w:type", "default");
    attr(fref, "r:id", "rId5");
    auto size = add(sect, "w:pgSz");
    // In twentieths of a point, 12240 by 15840 is US Letter, 8.5 by 11 inches; the margins of 1440
    // are one inch, with the footer half an inch from the edge.
    attr(size, "w:w", "12240");
    attr(size, "w:h", "15840");
    auto mar = add(sect, "w:pgMar");
    for (const char* side : {"w:top", "w:right", "w:bottom", "w:left"}) attr(mar, side, "1440");
    attr(mar, "w:header", "720");
    attr(mar, "w:footer", "720");
    attr(mar, "w:gutter", "0");
    return serialize(doc);
}

// Drops an archive without writing it, for the paths that leave zip_parts by an exception. After a
// successful zip_close the handle is gone, and this must not run.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};

}  // namespace

// Copies the text and leaves out what XML 1.0 cannot hold or what is not valid UTF-8. Nothing is
// put in place of a dropped character, so the result can be shorter than the input, or empty.
std::string xml_safe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int n = utf8_length(lead);
        // Covers a byte that cannot start a character and a sequence cut off by the end of the
        // text. One byte is skipped, and the rest is looked at afresh.
        if (n == 0 || i + static_cast<std::size_t>(n) > text.size()) {
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead byte. For the dash E2 80 94, n is 3 and
        // the mask 0F, so cp starts at 2 and the two continuation bytes take it to 0x80 and then
        // 0x2014.
        std::uint32_t cp = n == 1 ? lead : lead & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Two-byte overlong forms need no test, because utf8_length already refuses C0 and C1.
        const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        const bool control = cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r';
        const bool nonchar = cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
        // Only the lead byte is skipped, so readable text after a broken sequence survives: E2 41
        // 42 yields "AB".
        if (!ok) {
            ++i;
            continue;
        }
        // A well-formed sequence for a forbidden code point is dropped whole, since i moves past
        // all its bytes either way.
        if (!overlong && !surrogate && !control && !nonchar) out.append(text.substr(i, n));
        i += static_cast<std::size_t>(n);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> docx_parts(const Draft& d) {
    int lists = 0;
    // Must come before numbering(lists), which would otherwise declare no numbered lists at all.
    auto main = document(d, lists);
    return {
        {"[Content_Types].xml", content_types()},
        {"_rels/.rels", package_rels()},
        {"docProps/core.xml", core_properties(d)},
        {"word/document.xml", std::move(main)},
        {"word/_rels/document.xml.rels", document_rels()},
        {"word/styles.xml", styles(d)},
        {"word/settings.xml", settings()},
        {"word/numbering.xml", numbering(lists)},
        {"word/footnotes.xml", footnotes(d)},
        {"word/footer1.xml", footer()},
    };
}

// Packs the named parts into a zip archive held in memory and returns its bytes. Any libzip
// failure that is checked here is thrown as runtime_error, and the two owners then free the
// archive first and the buffer after it.
std::string zip_parts(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source that libzip grows as it writes, so no temporary file is needed.
    std::unique_ptr<zip_source_t, SourceFree> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) throw std::runtime_error("zip: cannot create a buffer");
    std::unique_ptr<zip_t, ZipDiscard> z(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!z) throw std::runtime_error(std::string("zip: ") + zip_error_strerror(&error));
    // The opened archive has taken over the source and will release it on closing. This extra
    // reference keeps the buffer alive, so that it can be read back below and freed by its own
    // owner.
    zip_source_keep(buffer.get());
    // 2027-01-01T00:00:00 local: a fixed stamp, so the bytes depend on the parts alone.
    constexpr time_t kStamp = 1798761600;
    for (const auto& [name, data] : parts) {
        // The final 0 means that libzip neither copies nor frees the data. It reads the bytes
        // during zip_close, so parts must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(z.get(), data.data(), data.size(), 0);
        if (!src) throw std::runtime_error(std::string("zip: ") + zip_strerror(z.get()));
        const auto index = zip_file_add(z.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes ownership of src only when the add succeeds, so a failed add has
            // to free it here.
            zip_source_free(src);
            throw std::runtime_error(std::string("zip: ") + zip_strerror(z.get()));
        }
        zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
        zip_file_set_mtime(z.get(), static_cast<zip_uint64_t>(index), kStamp, 0);
    }
    // The compressing and writing happen here. On failure the handle stays valid and z still
    // discards it.
    if (zip_close(z.get()) != 0) {
        throw std::runtime_error(std::string("zip: ") + zip_strerror(z.get()));
    }
    // zip_close has already freed the handle, so z must let go of it without calling zip_discard.
    z.release();
    if (zip_source_open(buffer.get()) < 0) throw std::runtime_error("zip: cannot read the archive");
    std::string out;
    char chunk[64 * 1024];
    // Reads the finished archive in chunks of up to 64 KiB; 0 marks its end and a negative count
    // an error.
    for (;;) {
        const auto got = zip_source_read(buffer.get(), chunk, sizeof chunk);
        if (got < 0) {
            zip_source_close(buffer.get());
            throw std::runtime_error("zip: cannot read the archive");
        }
        if (got == 0) break;
        out.append(chunk, static_cast<std::size_t>(got));
    }
    zip_source_close(buffer.get());
    return out;
}

std::string build_docx(const Draft& d) {
    return zip_parts(docx_parts(d));
}

}  // namespace merid::server::workflows
