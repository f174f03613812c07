/*
 * Maps between UTF-16 unit offsets and UTF-8 byte offsets. Slicing and quote checks walk from
 * units to bytes through byte_at, while locate goes from bytes to units with the pipeline's
 * counter; the two must count alike, or a located fact no longer matches its own quote.
 */
#include "intelligence/text_span.hpp"

#include "pipeline/text_layout.hpp"

namespace merid::server::intelligence {

namespace {

// The byte offset of UTF-16 unit `units`, or nothing when it falls inside a character.
std::optional<std::size_t> byte_at(std::string_view text, std::int64_t units) {
    if (units < 0) return std::nullopt;
    std::size_t i = 0;
    std::int64_t u = 0;
    while (u < units) {
        if (i >= text.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // Four-byte characters are surrogate pairs in UTF-16. For "a" followed by an emoji, unit 3
        // maps to byte 5, while unit 2 is refused after the loop because u jumps from 1 to 3.
        u += len == 4 ? 2 : 1;
        i += len;
    }
    if (u != units || i > text.size()) return std::nullopt;
    return i;
}

}  // namespace

std::optional<std::string> slice_utf16(std::string_view text, std::int64_t char_start,
                                       std::int64_t char_end) {
    if (char_end < char_start) return std::nullopt;
    const auto b0 = byte_at(text, char_start);
    if (!b0) return std::nullopt;
    // Counted from the start already found, so *rest is a byte length, not an offset into text.
    const auto rest = byte_at(text.substr(*b0), char_end - char_start);
    if (!rest) return std::nullopt;
    return std::string(text.substr(*b0, *rest));
}

bool quote_matches(std::string_view text, const Fact& f) {
    const auto s = slice_utf16(text, f.char_start, f.char_end);
    return s && !f.quote.empty() && *s == f.quote;
}

std::optional<Fact> locate(const SourceDocument& doc, std::size_t byte_start,
                           std::size_t byte_end) {
    if (byte_end <= byte_start || byte_end > doc.text.size()) return std::nullopt;
    const std::string_view t(doc.text);
    Fact f;
    f.document_id = doc.id;
    f.char_start = pipeline::utf16_units(t.substr(0, byte_start));
    f.char_end = f.char_start + pipeline::utf16_units(t.substr(byte_start, byte_end - byte_start));
    f.quote = std::string(t.substr(byte_start, byte_end - byte_start));
    // The first passage holding the whole range wins, so their order decides where passages
    // overlap; a range that crosses out of every passage yields nothing.
    for (const auto& p : doc.passages) {
        if (p.char_start <= f.char_start && f.char_end <= p.char_end) {
            f.chunk_id = p.chunk_id;
            f.chunk_index = p.chunk_index;
            f.page = p.page;
            return f;
        }
    }
    return std::nullopt;
}

}  // namespace merid::server::intelligence
