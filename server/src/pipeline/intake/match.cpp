/*
 * Decides which case a document's text speaks of by adding up weighted signs found in it. The text
 * is lower-cased and searched for index numbers once; cases are then scored against that one
 * reading, and the target's score is set against the best of the others. Only when that settles
 * nothing are the index numbers themselves compared with those of the known cases. Positions stay
 * byte offsets throughout and become UTF-16 units only when a passage is kept as evidence.
 */
#include "pipeline/intake/match.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>

namespace merid::server::pipeline::intake {

namespace {

// Works byte by byte and keeps the length, so an offset found in the lowered copy also fits the
// original text. The cast is needed because std::tolower is undefined for negative values other
// than EOF.
std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The byte offset of `needle` in `hay` as a whole word (both lower-cased), or npos.
std::size_t find_word(const std::string& hay, const std::string& needle) {
    if (needle.size() < 3) return std::string::npos;
    // A hit inside a longer word is passed over and the search resumes one byte on: for "ann" in
    // "joanna ann", the hit at 2 follows an "o" and is rejected, and 7 is returned.
    for (auto at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
        const bool left = at == 0 || !std::isalnum(static_cast<unsigned char>(hay[at - 1]));
        const auto end = at + needle.size();
        const bool right = end >= hay.size() || !std::isalnum(static_cast<unsigned char>(hay[end]));
        if (left && right) return at;
    }
    return std::string::npos;
}

Evidence evidence_at(const DocumentText& text, std::size_t byte_start, std::size_t length) {
    Evidence e;
    e.quote = text.text.substr(byte_start, length);
    e.char_start = utf16_units(std::string_view(text.text).substr(0, byte_start));
    e.char_end = e.char_start + utf16_units(e.quote);
    e.page = 1;
    for (const auto& p : text.pages) {
        // An empty page counts as one byte wide, so it can still hold an offset. If no page holds
        // it, the page stays 1.
        if (byte_start >= p.byte_start && byte_start < std::max(p.byte_end, p.byte_start + 1)) {
            e.page = p.page;
            break;
        }
    }
    return e;
}

// The ways a date of loss YYYY-MM-DD is written in letters and forms.
std::vector<std::string> date_forms(const std::string& iso) {
    if (iso.size() != 10) return {};
    static const char* kMonths[] = {"january",   "february", "march",    "april",
                                    "may",       "june",     "july",     "august",
                                    "september", "october",  "november", "december"};
    const auto y = iso.substr(0, 4);
    const int m = std::atoi(iso.substr(5, 2).c_str());
    const int d = std::atoi(iso.substr(8, 2).c_str());
    if (m < 1 || m > 12 || d < 1) return {};
    const auto mm = iso.substr(5, 2), dd = iso.substr(8, 2);
    // For 2024-03-05 these are 03/05/2024, 3/5/2024, march 5, 2024 and the ISO form. The month is
    // in lower case because the text searched is.
    return {mm + "/" + dd + "/" + y, std::to_string(m) + "/" + std::to_string(d) + "/" + y,
            std::string(kMonths[m - 1]) + " " + std::to_string(d) + ", " + y, iso};
}

struct Sign {
    double weight;
    std::size_t at;
    std::size_t length;
};

// Index numbers as court papers write them: digits, a slash, a four-digit year.
const std::regex& index_pattern() {
    static const std::regex re(R"(\b\d{3,8}/(19|20)\d{2}\b)");
    return re;
}

// "No. 12345/2021" and "12345/2021" both become 12345/2021, so words around the number do not
// prevent a match; leading zeros still count.
std::string index_key(std::string_view s) {
    std::string out;
    for (char ch : s) {
        if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '/') out += ch;
    }
    return out;
}

}  // namespace

namespace {

// What every case is scored against, read from the text once.
struct Reading {
    std::string hay;  // the text in lower case
    struct Index {
        std::string key;
        std::size_t at, length;
    };
    std::vector<Index> indices;  // index numbers, in order
};

Reading read_signs(const DocumentText& text) {
    Reading r;
    r.hay = lower(text.text);
    for (std::sregex_iterator it(text.text.begin(), text.text.end(), index_pattern()), end;
         it != end; ++it) {
        r.indices.push_back({index_key(it->str()), static_cast<std::size_t>(it->position()),
                             static_cast<std::size_t>(it->length())});
    }
    return r;
}

// Each kind of sign counts at most once. An index number alone (0.6) passes the 0.5 threshold, as
// do full name, party and date together (0.3 + 0.1 + 0.15 = 0.55), while name and date (0.45) do
// not.
CaseScore score_reading(const DocumentText& text, const Reading& reading, const CaseFacts& c) {
    const auto& hay = reading.hay;
    std::vector<Sign> signs;
    if (!c.index_number.empty()) {
        const auto key = index_key(c.index_number);
        for (const auto& i : reading.indices) {
            if (i.key == key) {
                signs.push_back({0.6, i.at, i.length});
                break;
            }
        }
    }
    if (!c.claimant_name.empty()) {
        const auto full = lower(c.claimant_name);
        if (const auto at = find_word(hay, full); at != std::string::npos) {
            signs.push_back({0.3, at, full.size()});
        } else if (const auto sp = full.rfind(' '); sp != std::string::npos) {
            const auto last = full.substr(sp + 1);
            if (const auto at2 = find_word(hay, last); at2 != std::string::npos)
                signs.push_back({0.1, at2, last.size()});
        }
    }
    for (const auto& party : c.parties) {
        const auto p = lower(party);
        if (const auto at = find_word(hay, p); at != std::string::npos) {
            signs.push_back({0.1, at, p.size()});
            break;
        }
    }
    for (const auto& form : date_forms(c.accident_date)) {
        if (const auto at = find_word(hay, form); at != std::string::npos) {
            signs.push_back({0.15, at, form.size()});
            break;
        }
    }
    CaseScore s;
    s.case_id = c.id;
    for (const auto& sign : signs) s.score += sign.weight;
    // All four signs at full weight add up to 1.15, which the cap brings down to 0.99.
    s.score = std::min(std::round(s.score * 100) / 100, 0.99);
    if (!signs.empty()) {
        const auto best = std::max_element(signs.begin(), signs.end(),
                                           [](auto& a, auto& b) { return a.weight < b.weight; });
        s.evidence = evidence_at(text, best->at, best->length);
    }
    return s;
}

}  // namespace

CaseScore score_case(const DocumentText& text, const CaseFacts& c) {
    return score_reading(text, read_signs(text), c);
}

MatchVerdict match_text(const DocumentText& text, const CaseFacts& target,
                        const std::vector<CaseFacts>& others) {
    MatchVerdict v;
    const auto reading = read_signs(text);
    const auto mine = score_reading(text, reading, target);
    std::optional<CaseScore> best;
    for (const auto& o : others) {
        if (o.id == target.id) continue;
        auto s = score_reading(text, reading, o);
        if (!best || s.score > best->score) best = std::move(s);
    }
    // A tie leaves the document with the target: if both cases score 0.6, the other one does not
    // take it.
    if (best && best->score >= kMatchThreshold && best->score > mine.score) {
        v.kind = MatchVerdict::Kind::OtherCase;
        v.evidence = best->evidence;
        v.match = std::move(best);
        return v;
    }
    if (mine.score > 0) return v;
    // An index number that is none of the known cases'.
    std::vector<std::string> known;
    // A case without an index number adds an empty key here, which does no harm: a key read from
    // the text has at least three digits, a slash and a year.
    known.push_back(index_key(target.index_number));
    for (const auto& o : others) known.push_back(index_key(o.index_number));
    for (const auto& i : reading.indices) {
        if (std::find(known.begin(), known.end(), i.key) != known.end()) continue;
        // Only where the text says it is an index number.
        const auto from = i.at > 24 ? i.at - 24 : 0;
        // Looks back at most 24 bytes, so "Index No. 4471/2020" qualifies while a bare invoice
        // number of the same shape is passed over.
        if (reading.hay.substr(from, i.at - from).find("index") == std::string::npos) continue;
        v.kind = MatchVerdict::Kind::OutsidePortfolio;
        v.evidence = evidence_at(text, i.at, i.length);
        return v;
    }
    return v;
}

}  // namespace merid::server::pipeline::intake
