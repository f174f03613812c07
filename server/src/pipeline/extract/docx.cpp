/*
 * Turns a .docx package into pages of text. Package inflates single parts of the zip under one
 * byte budget, and pugixml parses them. Footnotes are read before the body, because BodyWriter
 * needs their text at the moment it meets a reference. BodyWriter then walks the body, appends to
 * its last page and opens a new one at each page break that follows visible text. The distinct
 * header texts are put on top of the first page at the end.
 */
#include "pipeline/extract/docx.hpp"

#include <zip.h>

#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace merid::server::pipeline::extract {

namespace {

// The archive is only read, so it is discarded and not closed with zip_close, which is meant to
// write changes back.
struct ZipClose {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Reads parts of the package, counting every inflated byte against one budget.
class Package {
public:
    Package(std::string_view bytes, std::size_t limit) : left_(limit) {
        zip_error_t err;
        zip_error_init(&err);
        // The 0 tells libzip not to free the buffer. It reads straight from the caller's memory,
        // so the bytes must outlive this object.
        zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
        if (!src) throw Unreadable(damaged());
        zip_.reset(zip_open_from_source(src, ZIP_RDONLY, &err));
        if (!zip_) {
            // The archive takes over the source only when opening succeeds; after a failure it
            // still has to be freed here.
            zip_source_free(src);
            throw Unreadable(damaged());
        }
        zip_error_fini(&err);
    }

    // The part's bytes, or nothing when the package has no such part.
    std::optional<std::string> part(const std::string& name) {
        const auto index = zip_name_locate(zip_.get(), name.c_str(), 0);
        if (index < 0) return std::nullopt;
        std::unique_ptr<zip_file_t, ZipFileClose> f(
            zip_fopen_index(zip_.get(), static_cast<zip_uint64_t>(index), 0));
        if (!f) throw Unreadable(damaged());
        std::string out;
        char buf[64 * 1024];
        for (;;) {
            const auto n = zip_fread(f.get(), buf, sizeof buf);
            if (n < 0) throw Unreadable(damaged());
            if (n == 0) break;
            // Counts the bytes that really come out, not the size the zip directory states, and
            // checks before they are kept. A chunk that fits the rest exactly still passes.
            if (static_cast<std::size_t>(n) > left_) {
                throw Unreadable(
                    "The Word file expands to far more data than a document holds (a possible zip "
                    "bomb), so it was not read. Open it in Word, save a clean copy and upload "
                    "that.");
            }
            left_ -= static_cast<std::size_t>(n);
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    static std::string damaged() {
        return "The Word file is damaged and cannot be opened. Open it in Word, save it again and "
               "upload the new file.";
    }
    std::unique_ptr<zip_t, ZipClose> zip_;
    // Bytes that may still be inflated, over all parts together. A part that is read twice is
    // charged twice, as the relationships are.
    std::size_t left_;
};

// "w:p" and "p" both give "p", so the prefix a producer chose does not matter. The view points
// into the parsed document and is valid only as long as that lives.
std::string_view local_name(const pugi::xml_node& n) {
    std::string_view name = n.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_document parse(const std::string& xml) {
    pugi::xml_document doc;
    // The second flag keeps whitespace that is the sole content of an element. Word often stores
    // the blank between two runs that way, and without it the words would run together.
    const auto ok =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!ok) {
        throw Unreadable(
            "The Word file's content is damaged. Open it in Word, save it again and upload the new "
            "file.");
    }
    return doc;
}

// The first attribute with this local name wins. A missing attribute and an empty one both give
// "", so callers cannot tell them apart.
std::string attr(const pugi::xml_node& n, std::string_view local) {
    for (auto a : n.attributes()) {
        std::string_view name = a.name();
        const auto colon = name.find(':');
        if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == local)
            return a.value();
    }
    return {};
}

// Text of a footnote or of a header: its paragraphs, one a line.
std::string plain_text(const pugi::xml_node& root);

// Appends to out while descending, so elements without a rule of their own, such as runs and
// hyperlinks, are simply walked through. Deleted text and field instructions are left out because
// a reader of the page does not see them.
void collect_plain(const pugi::xml_node& n, std::string& out) {
    for (auto child : n.children()) {
        const auto name = local_name(child);
        if (name == "t") {
            out += child.text().get();
        } else if (name == "tab") {
            out += ' ';
        } else if (name == "br" || name == "cr") {
            out += '\n';
        } else if (name == "delText" || name == "instrText") {
            continue;
        } else if (name == "p") {
            if (!out.empty() && out.back() != '\n') out += '\n';
            collect_plain(child, out);
            out += '\n';
        } else if (name == "tc") {
            collect_plain(child, out);
            if (!out.empty() && out.back() == '\n') out.pop_back();
            out += " | ";
        } else {
            collect_plain(child, out);
        }
    }
}

std::string plain_text(const pugi::xml_node& root) {
    std::string out;
    collect_plain(root, out);
    return out;
}

// Lays the body out in pages.
class BodyWriter {
public:
    explicit BodyWriter(std::map<std::string, std::string> footnotes)
        : footnotes_(std::move(footnotes)) {
        // There is one page from the start, so page() and prepend() find one even when the body is
        // empty.
        pages_.emplace_back();
    }

    // Content controls and custom XML only wrap paragraphs and tables, so they are entered as if
    // they were not there. Other elements at this level, such as section properties, are passed
    // over.
    void block(const pugi::xml_node& n) {
        for (auto child : n.children()) {
            const auto name = local_name(child);
            if (name == "p") {
                paragraph(child);
            } else if (name == "tbl") {
                table(child);
            } else if (name == "sdt" || name == "sdtContent" || name == "customXml") {
                block(child);
            }
        }
    }

    std::vector<PageText> pages() {
        std::vector<PageText> out;
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            PageText pt;
            pt.page = static_cast<int>(i) + 1;
            pt.text = pages_[i].text;
            // Footnotes are kept apart until now because text may still follow a reference on the
            // same page; here they go below all of it.
            for (const auto& note : pages_[i].notes) pt.text += "\n\n" + note;
            out.push_back(std::move(pt));
        }
        // A break at the end of the document leaves an empty page behind, which is dropped. The
        // first page stays in any case.
        while (out.size() > 1 && out.back().text.find_first_not_of(" \n") == std::string::npos)
            out.pop_back();
        return out;
    }

    // Each call puts its text above what earlier calls put there, so the caller has to work from
    // the last text to the first.
    void prepend(const std::string& text) { pages_.front().text.insert(0, text + "\n\n"); }

private:
    struct Page {
        std::string text;
        std::vector<std::string> notes;
        // Set once something other than blanks, tabs and newlines has been written; page_break()
        // relies on it.
        bool has_text = false;
    };

    Page& page() { return pages_.back(); }

    // A break where nothing was written since the last one is the same break seen twice (Word
    // records its rendered break right after an explicit one).
    void page_break() {
        // Several breaks in a row therefore open a single page, and pages left blank in Word are
        // not counted in the numbering.
        if (page().has_text) pages_.emplace_back();
    }

    void text(std::string_view s) {
        page().text += s;
        if (s.find_first_not_of(" \n\t") != std::string_view::npos) page().has_text = true;
    }

    void paragraph(const pugi::xml_node& p) {
        // The element without a value means yes, as Word's on/off settings do; "0" and "false"
        // fall through and start no new page.
        if (auto ppr = p.child("w:pPr"); ppr && ppr.child("w:pageBreakBefore")) {
            const auto v = attr(ppr.child("w:pageBreakBefore"), "val");
            if (v.empty() || v == "1" || v == "true" || v == "on") page_break();
        }
        inline_content(p);
        text("\n");
    }

    // Elements not named here are entered, so text inside hyperlinks or tracked insertions is
    // found at any depth.
    void inline_content(const pugi::xml_node& n) {
        for (auto child : n.children()) {
            const auto name = local_name(child);
            if (name == "t") {
                text(child.text().get());
            } else if (name == "tab" || name == "ptab") {
                text(" ");
            } else if (name == "br") {
                // Only a break of type "page" splits; line and column breaks become a newline.
                if (attr(child, "type") == "page") {
                    page_break();
                } else {
                    text("\n");
                }
            } else if (name == "cr") {
                text("\n");
            } else if (name == "lastRenderedPageBreak") {
                page_break();
            } else if (name == "noBreakHyphen") {
                text("-");
            } else if (name == "footnoteReference") {
                const auto it = footnotes_.find(attr(child, "id"));
                // Numbers follow the reading order, not the ids: a first reference with id 2 is
                // printed as 1. The count goes on even when the note's text is missing, so the
                // later numbers stay right.
                const auto number = std::to_string(++footnote_count_);
                text(number);
                if (it != footnotes_.end()) page().notes.push_back(number + " " + it->second);
            } else if (name == "delText" || name == "instrText" || name == "pPr" || name == "rPr") {
                // Paragraph properties must be skipped for another reason too: they hold tab stop
                // definitions, also named "tab", which would otherwise be written as blanks.
                continue;
            } else if (name == "AlternateContent") {
                // The same content twice (a drawing and its fallback): the first choice only.
                if (auto choice = child.first_child()) inline_content(choice);
            } else {
                inline_content(child);
            }
        }
    }

    // One row a line, with the paragraphs of a cell joined by blanks. Cells A and B give "A | B",
    // and an empty cell between them gives "A | | B".
    void table(const pugi::xml_node& tbl) {
        for (auto row : tbl.children()) {
            if (local_name(row) != "tr") continue;
            bool first = true;
            for (auto cell : row.children()) {
                if (local_name(cell) != "tc") continue;
                if (!first) text(" | ");
                first = false;
                for (auto part : cell.children()) {
                    const auto name = local_name(part);
                    if (name == "p") {
                        inline_content(part);
                        text(" ");
                    } else if (name == "tbl") {
                        // A nested table starts on a line of its own so that its first row does
                        // not join the text of the cell around it.
                        text("\n");
                        table(part);
                    }
                }
                while (!page().text.empty() && page().text.back() == ' ') page().text.pop_back();
            }
            text("\n");
        }
    }

    std::map<std::string, std::string> footnotes_;
    std::vector<Page> pages_;
    int footnote_count_ = 0;
};

std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(" \n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \n");
    return s.substr(b, e - b + 1);
}

// Targets of the document's relationships of the given type ("header", "footnotes"), in order.
std::vector<std::string> related_parts(Package& pkg, std::string_view type) {
    std::vector<std::string> out;
    // A package without relationships is still readable; it just has no headers or footnotes.
    const auto rels = pkg.part("word/_rels/document.xml.rels");
    if (!rels) return out;
    const auto doc = parse(*rels);
    for (auto rel : doc.first_child().children()) {
        const std::string t = attr(rel, "Type");
        // The type is a URI whose last segment names the kind. Comparing that segment whole keeps
        // "header" from matching a longer name.
        const auto slash = t.rfind('/');
        if (slash == std::string::npos || std::string_view(t).substr(slash + 1) != type) continue;
        std::string target = attr(rel, "Target");
        // A target with a leading slash counts from the package root, others from the folder of
        // the main part: "header1.xml" becomes "word/header1.xml", the form the zip uses.
        if (target.rfind("/", 0) == 0) {
            target.erase(0, 1);
        } else {
            target = "word/" + target;
        }
        out.push_back(target);
    }
    return out;
}

}  // namespace

Extraction read_docx(std::string_view bytes, std::size_t xml_limit) {
    Package pkg(bytes, xml_limit);
    const auto main = pkg.part("word/document.xml");
    if (!main) {
        throw Unreadable(
            "The Word file has no document inside it. Open it in Word, save it again as .docx and "
            "upload the new file.");
    }

    std::map<std::string, std::string> footnotes;
    for (const auto& name : related_parts(pkg, "footnotes")) {
        const auto xml = pkg.part(name);
        if (!xml) continue;
        const auto doc = parse(*xml);
        for (auto note : doc.first_child().children()) {
            if (local_name(note) != "footnote") continue;
            const auto type = attr(note, "type");
            if (!type.empty() && type != "normal") continue;  // separators
            // The key is the id that a footnoteReference in the body carries, which is how
            // BodyWriter finds the text.
            footnotes[attr(note, "id")] = trimmed(plain_text(note));
        }
    }

    // body is only a handle into doc, so doc has to stay alive until the writer has walked it.
    // Without a body element the handle stays null, the walk does nothing and the result is one
    // empty page.
    const auto doc = parse(*main);
    pugi::xml_node body;
    for (auto n : doc.first_child().children())
        if (local_name(n) == "body") body = n;
    BodyWriter writer(std::move(footnotes));
    writer.block(body);

    std::vector<std::string> headers;
    for (const auto& name : related_parts(pkg, "header")) {
        const auto xml = pkg.part(name);
        if (!xml) continue;
        // The parsed document is a temporary that lives to the end of this statement, long enough
        // for plain_text() to copy the text out.
        auto text = trimmed(plain_text(parse(*xml).first_child()));
        if (text.empty()) continue;
        bool seen = false;
        // Word may keep the same header in several parts, for example for first and even pages, so
        // equal texts are kept once.
        for (const auto& h : headers) seen = seen || h == text;
        if (!seen) headers.push_back(std::move(text));
    }
    // Backwards, because each prepend() goes on top; the first header thus ends up first.
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) writer.prepend(*it);

    Extraction out;
    out.pages = writer.pages();
    return out;
}

}  // namespace merid::server::pipeline::extract
