#pragma once

#include <string>
#include <utility>
#include <vector>

namespace merid::server::pdf {

// How a block of document text is set on the page.
enum class BlockStyle {
    Title,      // bold, centred, larger
    Subtitle,   // bold, centred
    Heading,    // bold, left; kept with what follows
    Body,       // running text
    Indented,   // running text indented half an inch
    Quote,      // smaller, indented on both sides
    Centered,   // running text, centred
    Small,      // fine print
    Field,      // form entry: `label` in a fixed column, `text` beside it
    Columns,    // `text` on the left two thirds, `label` on the right third (court captions)
    Testimony,  // transcript line: `label` is "Q.", "A." or empty for colloquy
    Rule,       // a horizontal line across the text column
    Spacer,     // one blank line
    PageBreak,
};

struct Block {
    BlockStyle style = BlockStyle::Body;
    std::string text;   // UTF-8; '\n' forces a line break
    std::string label;  // see BlockStyle
};

// What a rendered document shows around its text on every page.
struct DocumentFrame {
    std::string title;          // PDF metadata title
    std::string header_left;    // the caption
    std::string header_right;   // the index number
    std::string footer_left;    // the document's short name
    std::string creation_date;  // YYYY-MM-DD for the PDF metadata; may be empty
    bool transcript = false;    // fixed 25 numbered lines per page in a monospaced face
};

// Builder used by the templates: keeps their code close to the words they produce.
class BlockList {
public:
    BlockList& title(std::string text) { return add(BlockStyle::Title, std::move(text)); }
    BlockList& subtitle(std::string text) { return add(BlockStyle::Subtitle, std::move(text)); }
    BlockList& heading(std::string text) { return add(BlockStyle::Heading, std::move(text)); }
    BlockList& para(std::string text) { return add(BlockStyle::Body, std::move(text)); }
    BlockList& indented(std::string text) { return add(BlockStyle::Indented, std::move(text)); }
    BlockList& quote(std::string text) { return add(BlockStyle::Quote, std::move(text)); }
    BlockList& centered(std::string text) { return add(BlockStyle::Centered, std::move(text)); }
    BlockList& small(std::string text) { return add(BlockStyle::Small, std::move(text)); }
    BlockList& field(std::string label, std::string value) {
        return add(BlockStyle::Field, std::move(value), std::move(label));
    }
    BlockList& columns(std::string left, std::string right) {
        return add(BlockStyle::Columns, std::move(left), std::move(right));
    }
    BlockList& q(std::string text) { return add(BlockStyle::Testimony, std::move(text), "Q."); }
    BlockList& a(std::string text) { return add(BlockStyle::Testimony, std::move(text), "A."); }
    BlockList& colloquy(std::string text) { return add(BlockStyle::Testimony, std::move(text)); }
    BlockList& rule() { return add(BlockStyle::Rule, {}); }
    BlockList& spacer() { return add(BlockStyle::Spacer, {}); }
    BlockList& page_break() { return add(BlockStyle::PageBreak, {}); }

    const std::vector<Block>& blocks() const { return blocks_; }

private:
    BlockList& add(BlockStyle style, std::string text, std::string label = {}) {
        blocks_.push_back(Block{style, single_full_stops(std::move(text)), std::move(label)});
        return *this;
    }

    // Templates end sentences with values such as "Inc." or "a.m."; English drops the second
    // period there ("... employed by Acme Inc."). Ellipses of three periods stay.
    static std::string single_full_stops(std::string text) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool doubled = text[i] == '.' && i > 0 && text[i - 1] == '.';
            const bool ellipsis = doubled && ((i > 1 && text[i - 2] == '.') ||
                                              (i + 1 < text.size() && text[i + 1] == '.'));
            if (!doubled || ellipsis) out.push_back(text[i]);
        }
        return out;
    }
    std::vector<Block> blocks_;
};

}  // namespace merid::server::pdf
