#include "pipeline/text_layout.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace merid::server::pipeline {

namespace {

std::string tidy(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    std::string line;
    int blank_run = 0;
    auto flush = [&](bool last) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty()) {
            ++blank_run;
        } else {
            if (!out.empty()) out += blank_run > 0 ? "\n\n" : "\n";
            out += line;
            blank_run = 0;
        }
        line.clear();
        (void)last;
    };
    for (char ch : raw) {
        if (ch == '\r') continue;
        if (ch == '\n' || ch == '\f') {
            flush(false);
        } else {
            line += ch == '\t' ? ' ' : ch;
        }
    }
    flush(true);
    return out;
}

bool sentence_end_at(const std::string& t, std::size_t i) {
    // t[i] is the last character of a sentence when it is . ? ! followed by a space or newline,
    // or it is the end of a line.
    if (t[i] == '\n') return true;
    if ((t[i] == '.' || t[i] == '?' || t[i] == '!' || t[i] == ':' || t[i] == ';') &&
        i + 1 < t.size() && (t[i + 1] == ' ' || t[i + 1] == '\n')) {
        return true;
    }
    return false;
}

// A line with its digits masked, so "Page 2 of 3" and "Page 3 of 3" compare equal.
std::string line_shape(const std::string& line) {
    std::string out;
    for (char ch : line) out += (ch >= '0' && ch <= '9') ? '#' : ch;
    return out;
}

std::vector<std::string> lines_of(const std::string& page) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= page.size()) {
        auto end = page.find('\n', start);
        if (end == std::string::npos) end = page.size();
        lines.push_back(page.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

constexpr std::size_t kEdgeLines = 3;  // where heads and feet sit

bool at_edge(std::size_t i, std::size_t count) {
    return i < kEdgeLines || i + kEdgeLines >= count;
}

// Drops running heads and feet: lines among the first or last few of a page that recur there
// (digits aside) on at least half of the pages of a document of two or more pages. Body lines
// are never touched, however often they repeat ("A. Yes.").
std::vector<std::string> without_running_lines(const std::vector<std::string>& pages) {
    if (pages.size() < 2) return pages;
    std::map<std::string, std::size_t> seen_on;
    std::vector<std::vector<std::string>> split;
    for (const auto& p : pages) {
        split.push_back(lines_of(p));
        const auto& lines = split.back();
        std::set<std::string> shapes;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (at_edge(i, lines.size()) && !lines[i].empty()) shapes.insert(line_shape(lines[i]));
        }
        for (const auto& sh : shapes) ++seen_on[sh];
    }
    const std::size_t threshold = std::max<std::size_t>(2, (pages.size() + 1) / 2);
    std::vector<std::string> out;
    for (const auto& lines : split) {
        std::string kept;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (at_edge(i, lines.size()) && !lines[i].empty() &&
                seen_on[line_shape(lines[i])] >= threshold) {
                continue;
            }
            kept += lines[i];
            kept += '\n';
        }
        out.push_back(tidy(kept));
    }
    return out;
}

}  // namespace

std::int64_t utf16_units(std::string_view s) {
    std::int64_t n = 0;
    for (unsigned char ch : s) {
        if ((ch & 0xC0) != 0x80) ++n;  // a leading byte starts one code point
        if (ch >= 0xF0) ++n;           // outside the BMP: a surrogate pair
    }
    return n;
}

DocumentText assemble(const std::vector<PageText>& pages) {
    DocumentText doc;
    std::int64_t units = 0;
    std::vector<std::string> cleaned;
    for (const auto& p : pages) cleaned.push_back(tidy(p.text));
    cleaned = without_running_lines(cleaned);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& p = pages[i];
        if (!doc.text.empty()) {
            doc.text += "\n\n";
            units += 2;
        }
        const auto& clean = cleaned[i];
        PageSpan span;
        span.page = p.page;
        span.byte_start = doc.text.size();
        span.char_start = units;
        doc.text += clean;
        units += utf16_units(clean);
        span.byte_end = doc.text.size();
        span.char_end = units;
        doc.pages.push_back(span);
    }
    return doc;
}

std::vector<Passage> cut_passages(const DocumentText& doc, std::size_t target, std::size_t limit) {
    std::vector<Passage> out;
    const auto& t = doc.text;
    int index = 0;
    for (const auto& page : doc.pages) {
        std::size_t start = page.byte_start;
        std::int64_t start_units = page.char_start;
        while (start < page.byte_end) {
            // Skip leading blanks so a passage starts on text.
            while (start < page.byte_end && (t[start] == ' ' || t[start] == '\n')) {
                ++start;
                ++start_units;
            }
            if (start >= page.byte_end) break;
            std::size_t end = page.byte_end;
            if (page.byte_end - start > limit) {
                // The last sentence end at or after `target`, within `limit`; else the first
                // end after `limit`; else the page end.
                std::size_t best = 0;
                for (std::size_t i = start + target; i < start + limit && i < page.byte_end; ++i) {
                    if (sentence_end_at(t, i)) {
                        best = i + 1;
                        break;
                    }
                }
                if (best == 0) {
                    for (std::size_t i = start + limit; i < page.byte_end; ++i) {
                        if (sentence_end_at(t, i)) {
                            best = i + 1;
                            break;
                        }
                    }
                }
                // Never split a UTF-8 sequence.
                if (best != 0) {
                    while (best < page.byte_end &&
                           (static_cast<unsigned char>(t[best]) & 0xC0) == 0x80) {
                        ++best;
                    }
                    end = best;
                }
            }
            std::size_t trimmed_end = end;
            while (trimmed_end > start &&
                   (t[trimmed_end - 1] == ' ' || t[trimmed_end - 1] == '\n')) {
                --trimmed_end;
            }
            Passage p;
            p.chunk_index = index++;
            p.page = page.page;
            p.byte_start = start;
            p.byte_end = trimmed_end;
            p.char_start = start_units;
            p.text = t.substr(start, trimmed_end - start);
            p.char_end = start_units + utf16_units(p.text);
            out.push_back(std::move(p));
            start_units += utf16_units(std::string_view(t).substr(start, end - start));
            start = end;
        }
    }
    return out;
}

}  // namespace merid::server::pipeline
