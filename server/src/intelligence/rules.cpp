/*
 * Turns one document's text into keyed facts by fixed patterns, with no model or store involved.
 * extract_facts builds a Reader over the text, picks pattern groups by the document's type string
 * and hands the same Reader to each, so one document can pass through several groups. The Reader's
 * each_ methods find byte ranges and give them to small callbacks, which narrow the range, work
 * out a normal form and call add. add is the one way into the list: it trims, checks and drops
 * repeats. The list is then taken out and sorted by position.
 */
#include "intelligence/rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <set>
#include <string_view>

#include "intelligence/text_span.hpp"

namespace merid::server::intelligence {

namespace {

using std::string_view;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// the bytes of a UTF-8 character such as "§" are when char is signed.
std::string lower(string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Collapses runs of white space to one space, for values that wrap across lines.
std::string squash(string_view s) {
    std::string out;
    bool space = false;
    for (const char c : s) {
        if (is_space(c)) {
            // A run of white space is only remembered here and written before the next visible
            // character, so leading and trailing space vanish: " March  14,\n2023 " becomes "March
            // 14, 2023".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Reads one document and gathers its facts, each checked against the text.
class Reader {
public:
    explicit Reader(const SourceDocument& doc) : doc_(doc), t_(doc.text) {}

    // Adds the fact over bytes [b0, b1) with `value` (as the document says it) and its normal
    // form; the quote is the text itself. Trailing spaces and a final period stay outside.
    void add(const std::string& key, std::size_t b0, std::size_t b1, std::string normalized,
             double confidence = 0.9) {
        while (b1 > b0 && (is_space(t_[b1 - 1]) || t_[b1 - 1] == '.' || t_[b1 - 1] == ',')) --b1;
        while (b0 < b1 && is_space(t_[b0])) ++b0;
        // A range of nothing but spaces, periods and commas, or one whose start lies past its end,
        // stops here, so callers may pass an empty field without checking it first.
        if (b1 <= b0) return;
        auto f = locate(doc_, b0, b1);
        // The fact is given up when locate returns nothing for the range or when its quote does
        // not match the text.
        if (!f || !quote_matches(t_, *f)) return;
        f->key = key;
        f->value = squash(t_.substr(b0, b1 - b0));
        // An empty normal form means "use the lowered text", so a caller whose parse came back
        // empty, such as dollars on a field without "$", still records what the document says.
        f->normalized = normalized.empty() ? lower(f->value) : std::move(normalized);
        f->confidence = confidence;
        // Only a repeat with the same key, normal form and start is dropped, as when two patterns
        // hit one phrase. The same statement elsewhere in the document stays a fact of its own.
        const auto id = f->key + "\x1f" + f->normalized + "\x1f" + std::to_string(f->char_start);
        if (seen_.insert(id).second) facts_.push_back(std::move(*f));
    }

    // The end of the line that starts at or after `from`.
    std::size_t line_end(std::size_t from) const {
        // A `from` past the end is allowed: find then gives npos and the result is the text size.
        // The tender letter rule in coverage_fields relies on this.
        const auto e = t_.find('\n', from);
        return e == string_view::npos ? t_.size() : e;
    }

    // The end of the sentence starting at `from`: the first ". " or line end after it, within
    // `limit` bytes; a value may wrap onto the next line.
    std::size_t sentence_end(std::size_t from, std::size_t limit = 400) const {
        const auto stop = std::min(t_.size(), from + limit);
        for (auto i = from; i < stop; ++i) {
            // A period counts only before white space or at the end of the text, so "10.5 feet" is
            // not cut there, while an abbreviation such as "Mr. " does end the value.
            if (t_[i] == '.' && (i + 1 == t_.size() || is_space(t_[i + 1]))) return i;
            // A single line break is passed over because values wrap; only a blank line ends the
            // sentence.
            if (t_[i] == '\n' && i + 1 < t_.size() && t_[i + 1] == '\n') return i;
        }
        return stop;
    }

    // Each line "Label value" (a form field as the papers lay them out): the byte range of its
    // value.
    template <class F>
    void each_label(string_view label, F&& f) const {
        // The space belongs to the needle, so the label "Owner" does not match a line that begins
        // with "Owners".
        const std::string needle = std::string(label) + " ";
        for (auto p = t_.find(needle); p != string_view::npos; p = t_.find(needle, p + 1)) {
            // A label counts only at the start of a line; the same words inside a sentence are
            // passed over.
            if (p > 0 && t_[p - 1] != '\n') continue;
            const auto v = p + needle.size();
            f(v, line_end(v));
        }
    }

    // Each occurrence of `needle`, where a space matches any run of white space (the papers
    // wrap their lines): the byte range it covers.
    template <class F>
    void each(string_view needle, F&& f) const {
        // The needle must not be empty, since its first byte is read here. That byte is compared
        // as it stands; the white space rule applies inside the loop below.
        for (std::size_t p = 0; p < t_.size(); ++p) {
            if (t_[p] != needle.front()) continue;
            std::size_t i = p, j = 0;
            while (j < needle.size() && i < t_.size()) {
                // One space in the needle swallows the whole run, so after a needle that ends in a
                // space the end given to f is already at the next visible character.
                if (needle[j] == ' ' && is_space(t_[i])) {
                    while (i < t_.size() && is_space(t_[i])) ++i;
                    ++j;
                } else if (needle[j] == t_[i]) {
                    ++i;
                    ++j;
                } else {
                    break;
                }
            }
            // When the text runs out in the middle of the needle, j stays short and f is not
            // called.
            if (j == needle.size()) f(p, i);
        }
    }

    // The answer that follows the question containing `question`: the byte range of its text.
    template <class F>
    void each_answer(string_view question, F&& f) const {
        each(question, [&](std::size_t, std::size_t pe) {
            const auto a = t_.find("\nA. ", pe);
            // The answer must start within 200 bytes of the matched words, so a question left
            // without an answer does not take that of a much later one.
            if (a == string_view::npos || a > pe + 200) return;
            const auto next_q = t_.find("\nQ.", a);
            // The answer ends at the next question, or 600 bytes after the line break before "A.
            // ", whichever comes first. The 4 below is the length of "\nA. ".
            auto end = std::min(next_q == string_view::npos ? t_.size() : next_q, a + 600);
            f(a + 4, end);
        });
    }

    string_view text() const { return t_; }
    const std::string& type() const { return doc_.document_type; }
    // Moves the list out, so it is called once, after the last pattern group has run.
    std::vector<Fact> take() { return std::move(facts_); }

private:
    // This reference and the view below both point into the caller's document, which must outlive
    // the Reader.
    const SourceDocument& doc_;
    string_view t_;
    std::set<std::string> seen_;
    std::vector<Fact> facts_;
};

// Reads the digits just before the first occurrence of the unit: "fell about 12 feet" with "feet"
// gives "12". The result is empty when the unit is missing or no digit stands before it.
std::string digits_before(string_view s, string_view unit) {
    const auto u = s.find(unit);
    if (u == string_view::npos) return {};
    auto e = u;
    while (e > 0 && s[e - 1] == ' ') --e;
    auto b = e;
    while (b > 0 && std::isdigit(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(b, e - b));
}

// Reads the first dollar amount without its separators: "$1,000,000" gives "1000000", and
// "$25,000.00" gives "25000" because the period ends the number. Empty when there is no "$".
std::string dollars(string_view s) {
    const auto d = s.find('$');
    if (d == string_view::npos) return {};
    std::string out;
    for (auto i = d + 1; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            out += s[i];
        else if (s[i] != ',')
            break;
    }
    return out;
}

// The fields of an incident report.
void report_fields(Reader& r) {
    const auto t = r.text();
    struct Label {
        string_view label, key;
    };
    // Fields whose value is the rest of the line. "Witness:" carries its colon because each_label
    // adds only a space to the label.
    constexpr std::array<Label, 7> plain = {{{"Site address", "accident.site"},
                                             {"Owner", "accident.owner"},
                                             {"General contractor", "accident.contractor"},
                                             {"Employer of injured worker", "accident.employer"},
                                             {"Equipment involved", "accident.equipment"},
                                             {"Type of incident", "accident.type"},
                                             {"Witness:", "accident.witness"}}};
    for (const auto& l : plain) {
        r.each_label(l.label, [&](std::size_t b, std::size_t e) {
            if (l.key == "accident.witness") {
                // The witness line alone is cut at its first comma, which leaves the name without
                // what follows it.
                const auto comma = t.substr(b, e - b).find(',');
                if (comma != string_view::npos) e = b + comma;
            }
            r.add(std::string(l.key), b, e, lower(squash(t.substr(b, e - b))));
        });
    }
    for (const auto label : {"Date of incident"}) {
        r.each_label(label, [&](std::size_t b, std::size_t e) {
            auto v = t.substr(b, e - b);
            // "March 14, 2023 (03/14/2023)" or "March 14, 2023, 10:40 a.m.": the date itself.
            auto stop = v.find(" (");
            if (stop == string_view::npos) {
                // In "March 14, 2023, 10:40 a.m." the first comma, at offset 8, belongs to the
                // date, so the search resumes at 10 and finds the one at 14, where the value is
                // cut.
                const auto first_comma = v.find(", ");
                stop = first_comma == string_view::npos ? string_view::npos
                                                        : v.find(", ", first_comma + 2);
            }
            if (stop != string_view::npos) e = b + stop;
            const auto iso = normalize_date(t.substr(b, e - b));
            // An unreadable date gives no fact at all. Passing the empty string on would make add
            // fall back to the lowered text and store a date that is not one.
            if (!iso.empty()) r.add("accident.date", b, e, iso);
        });
    }
    r.each_label("Height of fall or drop", [&](std::size_t b, std::size_t e) {
        const auto v = t.substr(b, e - b);
        const auto feet = digits_before(v, "feet");
        // A field that is present but names no number of feet is kept as "0", which differs from
        // having no such field and so no fact.
        r.add("accident.height_feet", b, e, feet.empty() ? "0" : feet);
    });
    r.each_label("Fall protection", [&](std::size_t b, std::size_t e) {
        const auto v = lower(t.substr(b, e - b));
        // Wording without "harness issued" counts as not provided, and then nothing is said about
        // anchorage. "Harness issued; no anchorage point" gives "provided" and "unavailable".
        // build_snapshot compares these exact words.
        const bool issued = v.find("harness issued") != std::string::npos;
        r.add("accident.harness", b, e, issued ? "provided" : "not_provided");
        if (issued) {
            r.add("accident.anchorage", b, e,
                  v.find("no anchorage") != std::string::npos ? "unavailable" : "available");
        }
    });
    r.each_label("Foreman", [&](std::size_t b, std::size_t e) {
        const auto paren = t.substr(b, e - b).find(" (");
        if (paren != string_view::npos) e = b + paren;
        r.add("accident.directed_by", b, e, "");
    });
    r.each_label("Nature of injury (as reported)", [&](std::size_t b, std::size_t e) {
        const auto paren = t.substr(b, e - b).find(" (");
        if (paren != string_view::npos) e = b + paren;
        // Shares its key with the items medical splits out of a "Diagnoses: " sentence, so the
        // reported injury and the diagnosed ones are gathered under one name.
        r.add("injury.diagnosis", b, e, "");
    });
}

// The fields of coverage papers: declarations, tenders and carriers' answers.
void coverage_fields(Reader& r) {
    const auto t = r.text();
    if (r.type() == "insurance_policy" && t.find("Declarations") != string_view::npos) {
        // In a policy that contains "Declarations", the first line of the document is taken as the
        // carrier's name.
        r.add("coverage.carrier", 0, r.line_end(0), "");
    }
    if (r.type() == "tender_letter") {
        const auto via = t.find("VIA CERTIFIED MAIL");
        if (via != string_view::npos) {
            // The line after the mailing notice is taken as the carrier. If the notice is on the
            // last line, b lands one past the end, line_end returns the text size, and add drops
            // the empty range.
            const auto b = r.line_end(via) + 1;
            r.add("coverage.sub_carrier", b, r.line_end(b), "");
        }
    }
    r.each_label("Policy number",
                 [&](std::size_t b, std::size_t e) { r.add("coverage.policy_number", b, e, ""); });
    r.each_label("Each occurrence limit", [&](std::size_t b, std::size_t e) {
        r.add("coverage.per_occurrence_limit", b, e, dollars(t.substr(b, e - b)));
    });
    r.each_label("General aggregate limit", [&](std::size_t b, std::size_t e) {
        const auto paren = t.substr(b, e - b).find(" (");
        if (paren != string_view::npos) e = b + paren;
        r.add("coverage.aggregate_limit", b, e, dollars(t.substr(b, e - b)));
    });
    r.each_label("Deductible / SIR", [&](std::size_t b, std::size_t e) {
        const auto d = dollars(t.substr(b, e - b));
        // A deductible without a dollar amount, such as "None", becomes "0"; the limits above fall
        // back to their lowered text instead.
        r.add("coverage.deductible", b, e, d.empty() ? "0" : d);
    });
    r.each_label("Our clients' carrier", [&](std::size_t b, std::size_t e) {
        const auto comma = t.substr(b, e - b).find(", policy");
        if (comma != string_view::npos) e = b + comma;
        r.add("coverage.carrier", b, e, "");
    });
    bool insured = false;  // the letter's heading names it; later lines are prose
    r.each_label("Your insured", [&](std::size_t b, std::size_t e) {
        if (!insured) r.add("coverage.sub_insured", b, e, "");
        insured = true;
    });
    r.each_label("Tender", [&](std::size_t b, std::size_t e) {
        const auto paren = t.substr(b, e - b).find(" (");
        if (paren != string_view::npos) e = b + paren;
        // Prose lines can begin with "Tender " too. Those without a readable date give nothing.
        const auto iso = normalize_date(t.substr(b, e - b));
        if (!iso.empty()) r.add("coverage.tender_date", b, e, iso);
    });
}

// Sentences of the incident narrative, the witness line and coverage letters.
void sentence_patterns(Reader& r) {
    const auto t = r.text();
    // Adds the text that follows a fixed lead phrase, up to the end of its sentence. The lead is
    // matched through each, so it is found even when its words wrap across a line break.
    const auto after = [&](string_view lead, const char* key, string_view until = {}) {
        r.each(lead, [&](std::size_t, std::size_t pe) {
            const auto b = pe;
            auto e = r.sentence_end(b);
            if (!until.empty()) {
                const auto u = t.substr(b, e - b).find(until);
                if (u != string_view::npos) e = b + u;
            }
            r.add(key, b, e, "");
        });
    };
    after("According to the worker and the witness, ", "accident.mechanism");
    // A disclaimer and a reservation of rights word their reason differently, but both reasons go
    // under the same key.
    after("on the following ground: ", "coverage.ground");
    after("subject to a full reservation of rights, including that ", "coverage.ground");
    r.each(" disclaims coverage to ", [&](std::size_t p, std::size_t) {
        // The carrier's name stands before the phrase, so the value runs from the start of that
        // line up to the match. Without an earlier line break it starts at 0.
        auto b = t.rfind('\n', p);
        b = b == string_view::npos ? 0 : b + 1;
        r.add("coverage.sub_carrier", b, p, "");
    });
    // The heading of the letter decides the response. build_snapshot tests for "disclaimer", so
    // these normal forms must stay in step with it.
    for (const auto& [needle, value] : std::array<std::pair<string_view, const char*>, 2>{
             {{"NOTICE OF DISCLAIMER OF COVERAGE", "disclaimer"},
              {"ACKNOWLEDGMENT OF TENDER AND RESERVATION OF RIGHTS", "reservation_of_rights"}}}) {
        r.each(needle,
               [&](std::size_t p, std::size_t pe) { r.add("coverage.response", p, pe, value); });
    }
    r.each("acknowledge receipt of your letter dated ", [&](std::size_t, std::size_t pe) {
        const auto b = pe;
        const auto e = t.find(" tendering", b);
        // The 40 byte limit keeps the date next to the lead phrase, so a " tendering" much further
        // on is not taken as its end.
        if (e == string_view::npos || e > b + 40) return;
        const auto iso = normalize_date(t.substr(b, e - b));
        if (!iso.empty()) r.add("coverage.tender_date", b, e, iso);
    });
    // The papers' parties and counsel.
    r.each("Attorneys for Plaintiff", [&](std::size_t p, std::size_t) {
        auto b = t.rfind('\n', p);
        b = b == string_view::npos ? 0 : b + 1;
        // The last comma before the phrase separates the firm from its role, so commas inside the
        // firm's name survive: "Roe & Doe, LLP, Attorneys for Plaintiff" gives "Roe & Doe, LLP".
        const auto comma = t.substr(b, p - b).rfind(',');
        if (comma != string_view::npos) r.add("counsel.plaintiff", b, b + comma, "");
    });
    r.each("Attorneys for Defendant ", [&](std::size_t p, std::size_t pe) {
        auto b = t.rfind('\n', p);
        b = b == string_view::npos ? 0 : b + 1;
        const auto comma = t.substr(b, p - b).rfind(',');
        if (comma != string_view::npos) r.add("counsel.defense", b, b + comma, "");
        const auto v = pe;
        const auto e = t.find(',', v);
        // The party's name follows the phrase and ends at the next comma. This does not depend on
        // whether counsel was found before the phrase, and a comma 120 bytes away or more is
        // ignored.
        if (e != string_view::npos && e < v + 120) r.add("party.defendant", v, e, "");
    });
}

// Deposition answers: the claimant's own account.
void deposition_answers(Reader& r) {
    const auto t = r.text();
    r.each_answer("How high off the ground", [&](std::size_t b, std::size_t e) {
        const auto feet = digits_before(t.substr(b, e - b), "feet");
        // Uses the same key as the report's height field, so both accounts of the height can be
        // set side by side. An answer without a number of feet is skipped here, not stored as "0".
        if (!feet.empty()) r.add("accident.height_feet", b, r.sentence_end(b), feet);
    });
    r.each_answer("How far did the object fall", [&](std::size_t b, std::size_t e) {
        const auto feet = digits_before(t.substr(b, e - b), "feet");
        if (!feet.empty()) {
            r.add("accident.height_feet", b, r.sentence_end(b), feet);
            // The distance question also shows that an object fell, so a second fact rests on the
            // same sentence. It is recorded only when a number of feet was given.
            r.add("accident.falling_object", b, r.sentence_end(b), "yes");
        }
    });
    r.each_answer("Who gave you your assignments", [&](std::size_t b, std::size_t) {
        const auto lead = t.find("My foreman, ", b);
        // The answer must open with the phrase. One found later would belong to other words,
        // perhaps to another answer, because the search is not bounded by the answer's end.
        if (lead != b) return;
        const auto v = lead + std::string_view("My foreman, ").size();
        r.add("accident.directed_by", v, r.sentence_end(v), "");
    });
    r.each_answer("What were you doing at the time of", [&](std::size_t b, std::size_t) {
        const auto lead = t.find("I was ", b);
        if (lead != b) return;
        const auto v = lead + 6;
        r.add("accident.task", v, r.sentence_end(v), "");
    });
    r.each_answer("What equipment were you using", [&](std::size_t b, std::size_t) {
        // The leading article is left out, so "An aluminum ladder" has the normal form "aluminum
        // ladder", comparable with the report's equipment field.
        auto v = b;
        if (t.substr(v, 2) == "A ")
            v += 2;
        else if (t.substr(v, 3) == "An ")
            v += 3;
        r.add("accident.equipment", v, r.sentence_end(v), "");
    });
    r.each_answer("Were you provided with a safety harness", [&](std::size_t b, std::size_t) {
        const bool yes = t.substr(b, 3) == "Yes";
        r.add("accident.harness", b, r.sentence_end(b), yes ? "provided" : "not_provided");
    });
    r.each_answer("Was there anything to tie the harness", [&](std::size_t b, std::size_t) {
        // For "No. There was nothing." the sentence ends at its first period, so the quote is just
        // "No" and the normal form "unavailable" carries the meaning.
        const bool no = t.substr(b, 3) == "No.";
        r.add("accident.anchorage", b, r.sentence_end(b), no ? "unavailable" : "available");
    });
    r.each_answer("How long had that condition been there", [&](std::size_t b, std::size_t) {
        r.add("accident.notice", b, r.sentence_end(b), "");
    });
    r.each_answer("Tell us in your own words", [&](std::size_t b, std::size_t) {
        r.add("accident.mechanism_testimony", b, r.sentence_end(b), "");
    });
    r.each_answer("Did anyone see the accident", [&](std::size_t b, std::size_t) {
        const auto e = t.find(" was working near me", b);
        // The name is what stands between the start of the answer and the phrase. More than 80
        // bytes is too long for a name, or the phrase belongs to later text.
        if (e == string_view::npos || e > b + 80) return;
        r.add("accident.witness", b, e, "");
    });
    r.each("EXAMINATION BEFORE TRIAL of ", [&](std::size_t, std::size_t pe) {
        const auto b = pe;
        const auto e = t.find(',', b);
        if (e == string_view::npos || e > b + 80) return;
        r.add("deposition.witness", b, e, "");
    });
}

// Pleaded Industrial Code sections and statutes.
void pleadings(Reader& r) {
    const auto t = r.text();
    r.each("12 NYCRR", [&](std::size_t p, std::size_t pe) {
        auto b = pe;
        while (b < t.size() && is_space(t[b])) ++b;
        // Only sections of Part 23 that follow the citation directly are taken.
        if (t.substr(b, 3) != "23-") return;
        auto e = b;
        while (e < t.size() && (std::isalnum(static_cast<unsigned char>(t[e])) || t[e] == '-' ||
                                t[e] == '.' || t[e] == '(' || t[e] == ')')) {
            ++e;
        }
        while (e > b && t[e - 1] == '.') --e;
        // The quote includes "12 NYCRR" while the normal form is the bare section: "12 NYCRR
        // 23-1.7(b)(1)." gives "23-1.7(b)(1)", the closing period having been stepped back over.
        r.add("nycrr.pleaded", p, e, std::string(t.substr(b, e - b)));
    });
    // The normal forms are the same section names that build_snapshot looks up in the analysis.
    // The "§" is several bytes long, which does no harm because each compares byte by byte.
    for (const auto* section : {"240(1)", "241(6)", "200"}) {
        const std::string needle = std::string("CAUSE OF ACTION (Labor Law § ") + section + ")";
        r.each(needle,
               [&](std::size_t p, std::size_t pe) { r.add("claim.pleaded", p, pe, section); });
    }
    r.each("Plaintiff ", [&](std::size_t p, std::size_t pe) {
        // Only a paragraph that opens with "Plaintiff " introduces the party; the word inside a
        // sentence is passed over.
        if (p > 0 && t[p - 1] != '\n') return;
        const auto b = pe;
        const auto by = t.find(", by ", b);
        if (by == string_view::npos || by > b + 60) return;
        r.add("party.plaintiff", b, by, "");
        const auto attys = t.find(" attorneys, ", by);
        // The distance is counted from the comma before "by". In ", by and through her attorneys,
        // " the match starts exactly 20 bytes on and is still accepted.
        if (attys == string_view::npos || attys > by + 20) return;
        const auto v = attys + std::string_view(" attorneys, ").size();
        auto e = t.find(',', v);
        if (e == string_view::npos || e > v + 80) return;
        r.add("counsel.plaintiff", v, e, "");
    });
}

// A medical record: diagnoses, surgery, treaters and work status.
void medical(Reader& r) {
    const auto t = r.text();
    r.each_label("Procedure",
                 [&](std::size_t b, std::size_t e) { r.add("injury.surgery", b, e, ""); });
    r.each_label("Date of surgery", [&](std::size_t b, std::size_t e) {
        // A date that normalize_date cannot read is still kept, with its lowered text as the
        // normal form, unlike the accident date.
        r.add("injury.surgery_date", b, e, normalize_date(t.substr(b, e - b)));
    });
    r.each("Not yet cleared to return to work", [&](std::size_t p, std::size_t pe) {
        r.add("injury.work_status", p, pe, "not_cleared");
    });
    r.each("Diagnoses: ", [&](std::size_t, std::size_t pe) {
        const auto b = pe;
        const auto e = r.sentence_end(b);
        // "a, b and c": each item on its own.
        auto s = b;
        // For "a, b and c" the loop adds "a" at the comma and moves s 2 bytes on, adds "b" at "
        // and " and moves s 5 bytes on, then adds "c" when i reaches e.
        for (auto i = b; i <= e; ++i) {
            const bool comma = i < e && t.substr(i, 2) == ", ";
            const bool and_ = i < e && t.substr(i, 5) == " and ";
            if (i == e || comma || and_) {
                if (i > s) r.add("injury.diagnosis", s, i, "");
                s = i + (comma ? 2 : and_ ? 5 : 0);
                // Steps back so that the loop's increment lands on the start of the next item. At
                // the end of the sentence this would repeat forever without the break below, which
                // stops once s reaches e.
                i = s - 1;
            }
            if (s >= e) break;
        }
    });
    r.each("Dr. ", [&](std::size_t p, std::size_t) {
        auto e = p + 4;
        int words = 0;
        // Takes up to four words that begin with a capital after "Dr. ", so "Dr. Jane Roe
        // examined" stops before "examined". Periods, hyphens and apostrophes count as part of a
        // word, which lets initials through.
        while (e < t.size() && words < 4) {
            auto w = e;
            while (w < t.size() && (std::isalpha(static_cast<unsigned char>(t[w])) || t[w] == '.' ||
                                    t[w] == '-' || t[w] == '\''))
                ++w;
            if (w == e || !std::isupper(static_cast<unsigned char>(t[e]))) break;
            e = w;
            ++words;
            if (e < t.size() && t[e] == ' ')
                ++e;
            else
                break;
        }
        // A single word after the title is not enough, so "Dr. Roe" alone gives no fact. The space
        // that may trail the last word is trimmed by add.
        if (words >= 2) r.add("injury.treater", p, e, "");
    });
    r.each("out of work for ", [&](std::size_t, std::size_t pe) {  // "out of work for 26 weeks"
        const auto b = pe;
        // The limit of 40 bytes keeps the search for "weeks" close to the phrase; other units give
        // no fact.
        const auto e = r.sentence_end(b, 40);
        const auto weeks = digits_before(t.substr(b, e - b), "weeks");
        if (!weeks.empty()) r.add("injury.time_lost_weeks", b, e, weeks);
    });
}

bool is_one_of(const std::string& type, std::initializer_list<string_view> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

// Squashing first lets a date that wraps across a line be read. The numeric form is tried before
// the month names, and both end in the same range check.
std::string normalize_date(std::string_view text) {
    static constexpr std::array<string_view, 12> months = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    const auto s = squash(text);
    int y = 0, m = 0, d = 0;
    if (std::sscanf(s.c_str(), "%2d/%2d/%4d", &m, &d, &y) == 3 && s.size() == 10) {
    } else {
        for (std::size_t i = 0; i < months.size(); ++i) {
            if (s.rfind(months[i], 0) == 0) {
                m = static_cast<int>(i) + 1;
                // Collects any text after the year, so "March 14, 2023 and later" is refused and
                // not read as a date. Seven characters and the terminator fill the array.
                char rest[8] = {};
                if (std::sscanf(s.c_str() + months[i].size(), " %d, %d%7s", &d, &y, rest) < 2) {
                    return {};
                }
                if (rest[0] != '\0') return {};
                break;
            }
        }
    }
    // The variables start at zero, so a text that set none of them fails here. The day is checked
    // against 31 for every month.
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1900 || y > 2200) return {};
    // Ten characters and the terminator; the year range above keeps the result at that length.
    char out[11];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return out;
}

std::vector<Fact> extract_facts(const SourceDocument& doc) {
    Reader r(doc);
    const auto& type = doc.document_type;
    // The type strings are matched in part here and in full in the lists below. The groups do not
    // exclude one another.
    if (type == "accident_report" || type.find("incident") != std::string::npos) report_fields(r);
    if (is_one_of(type, {"insurance_policy", "tender_letter", "disclaimer_letter",
                         "reservation_of_rights_letter", "coverage_letter", "subcontract"})) {
        coverage_fields(r);
    }
    // Runs for every type, since its phrases are specific enough to need no filter.
    sentence_patterns(r);
    if (type.rfind("ebt", 0) == 0 || type.find("deposition") != std::string::npos ||
        type.find("transcript") != std::string::npos) {
        deposition_answers(r);
    }
    if (is_one_of(type,
                  {"verified_complaint", "complaint", "amended_complaint", "bill_of_particulars",
                   "supplemental_bill_of_particulars", "third_party_complaint"})) {
        pleadings(r);
    }
    if (type.find("medical") != std::string::npos || type.find("ime") != std::string::npos ||
        type.find("operative") != std::string::npos) {
        medical(r);
    }
    auto facts = r.take();
    // Sorting by position and then by key makes the order independent of which group ran first.
    // Facts equal in both keep the order in which they were found.
    std::stable_sort(facts.begin(), facts.end(), [](const Fact& a, const Fact& b) {
        return a.char_start != b.char_start ? a.char_start < b.char_start : a.key < b.key;
    });
    return facts;
}

}  // namespace merid::server::intelligence
