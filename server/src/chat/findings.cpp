/*
 * Turns the facts and record fields of one case into cited sentences that answer a question.
 * case_findings builds one Writer, lets a function for each asked subject add lines to its lead,
 * and fills in a "the file holds nothing" line where a subject added none. The Writer is the
 * shared state: its lookups pick facts by key, and cite both returns a source tag for the sentence
 * and stores the matching citation and supporting quote. Tags repeated within a line are removed
 * at the end, once the lines are complete. list_line uses the same Writer to make a single line
 * for a list of cases, and passage_speaks_to is a separate word test on raw text.
 */
#include "chat/findings.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace merid::server::chat {

using intelligence::Fact;

// Spells out a date, so "2024-03-07" becomes "March 7, 2024". Text of another shape comes back
// unchanged, which lets callers pass a raw value without checking it first. A time after the date
// also makes the length differ from ten, so callers holding a timestamp cut it to ten characters
// before calling.
std::string long_date(const std::string& iso) {
    static constexpr std::array<const char*, 12> months = {
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') return iso;
    // atoi gives 0 for text that does not start with a number, so "2024-xx-07" fails the month
    // check below and is returned as it came. The check must also come before the array lookup,
    // which uses month - 1 as its index.
    const int month = std::atoi(iso.substr(5, 2).c_str());
    const int day = std::atoi(iso.substr(8, 2).c_str());
    if (month < 1 || month > 12 || day < 1) return iso;
    return std::string(months[static_cast<std::size_t>(month - 1)]) + " " + std::to_string(day) +
           ", " + iso.substr(0, 4);
}

// Builds the citation from the fact, then adds file name, type and date from the case's documents.
// When the document is not among them, those three stay at their defaults and the citation is
// still returned.
Citation fact_citation(const Fact& f, const CaseMaterial& m, const ModelRun& run) {
    Citation c;
    c.document_id = f.document_id;
    c.chunk_index = f.chunk_index;
    c.page = f.page;
    c.chunk_id = f.chunk_id;
    if (const auto it = m.documents.find(f.document_id); it != m.documents.end()) {
        c.filename = it->second.filename;
        c.document_type = it->second.document_type;
        c.document_date = it->second.document_date;
    }
    c.quote = f.quote;
    c.snippet = collapse(f.quote);
    c.locator = {f.page, f.char_start, f.char_end};
    // Confidence is kept at two precisions: 0.87654 becomes 0.877 here and 0.88 in the next field.
    c.rerank_score = std::round(f.confidence * 1000) / 1000;
    c.retrieval_confidence = std::round(f.confidence * 100) / 100;
    c.run = run;
    c.assertion = collapse(f.quote);
    return c;
}

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, and a
    // byte of a non-ASCII character can be negative where char is signed.
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A fact's value as a sentence states it: one line, no closing punctuation, markup escaped.
std::string said(const std::string& v) {
    auto s = collapse(v);
    // Strips a whole run of closing marks, so the caller can go on with a tag, a comma or its own
    // full stop without doubling punctuation.
    while (!s.empty() && (s.back() == '.' || s.back() == ',' || s.back() == ';' ||
                          s.back() == ':' || s.back() == ' ')) {
        s.pop_back();
    }
    // The full stop of a closing abbreviation stays: "Batista Restoration Co., Inc.".
    static const std::set<std::string> abbreviations = {"inc", "co", "corp", "ltd", "jr", "sr"};
    // Works on the last word of the stripped text. For "Batista Restoration Co., Inc." the loop
    // removed the stop, the last word is "inc", and the collapsed original has a '.' at exactly
    // the stripped length, so one stop is put back. For "Inc," the character there is a comma and
    // nothing is restored.
    const auto space = s.rfind(' ');
    std::string last = s.substr(space == std::string::npos ? 0 : space + 1);
    for (auto& ch : last) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (abbreviations.count(last) && collapse(v).size() > s.size() &&
        collapse(v)[s.size()] == '.') {
        s += '.';
    }
    // Escaping comes last because the steps above compare positions with the unescaped text, and
    // added escape characters would shift them.
    return escape_markdown(s);
}

// How a fall relates to what was involved: "from the ladder", "through the floor opening".
std::string fall_from(const std::string& equipment) {
    std::string e = equipment;
    for (auto& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Openings are tested before structures, so "roof opening" gives "through the" although it
    // also contains "roof". The match is on substrings, so "stairway" is found by "stair". The
    // result carries a space on both sides, and callers append the equipment straight after it.
    for (const char* w : {"opening", "hole", "shaft", "skylight", "trench"}) {
        if (e.find(w) != std::string::npos) return " through the ";
    }
    for (const char* w :
         {"ladder", "scaffold", "roof", "platform", "lift", "stair", "hoist", "beam", "deck"}) {
        if (e.find(w) != std::string::npos) return " from the ";
    }
    return " involving the ";
}

// The value two facts are compared by.
std::string norm(const Fact& f) {
    // This key decides what counts as the same value. Two facts with equal normalized forms are
    // treated as one, however differently their documents word them, and facts() and conflict()
    // both depend on that.
    return f.normalized.empty() ? lower(collapse(f.value)) : f.normalized;
}

// Letters and digits only, lower case: "Wozniak Sheet Metal Inc." is "Wozniak Sheet Metal Inc".
std::string letters(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (std::isalnum(ch)) out += static_cast<char>(std::tolower(ch));
    }
    return out;
}

// Gives "a", "a and b" or "a, b, and c" depending on the number of items, and an empty string for
// none. Callers test for an empty list first where a bare sentence would make no sense.
std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += i + 1 == items.size() ? (items.size() > 2 ? ", and " : " and ") : ", ";
        out += items[i];
    }
    return out;
}

// Text that is empty or holds anything but digits is returned as it is, without a dollar sign.
std::string dollars(const std::string& n) {
    if (n.empty() ||
        !std::all_of(n.begin(), n.end(), [](unsigned char ch) { return std::isdigit(ch); })) {
        return n;
    }
    std::string out;
    for (std::size_t i = 0; i < n.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For "1000000"
        // that is at positions 1 and 4, giving "$1,000,000"; the test on i keeps a six-digit
        // number from starting with a comma.
        if (i && (n.size() - i) % 3 == 0) out += ',';
        out += n[i];
    }
    return "$" + out;
}

std::string capitalized(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// " (date of the accident)": what a short quoted value is, for the supporting line.
std::string field_label(const std::string& key) {
    static const std::map<std::string, std::string> labels = {
        {"accident.date", "date of the accident"},
        {"accident.site", "site"},
        {"accident.type", "type of incident"},
        {"accident.employer", "employer of the injured worker"},
        {"accident.equipment", "equipment involved"},
        {"accident.height_feet", "height of the fall"},
        {"accident.harness", "fall protection"},
        {"accident.witness", "witness"},
        {"injury.diagnosis", "diagnosis"},
        {"injury.surgery", "procedure"},
        {"injury.surgery_date", "date of surgery"},
        {"injury.treater", "treating provider"},
        {"coverage.carrier", "carrier"},
        {"coverage.policy_number", "policy number"},
        {"coverage.per_occurrence_limit", "each occurrence limit"},
        {"coverage.aggregate_limit", "aggregate limit"},
        {"coverage.tender_date", "date of tender"},
        {"coverage.sub_carrier", "tendered to"},
        {"coverage.response", "carrier’s answer"},
        {"claim.pleaded", "cause of action"},
        {"nycrr.pleaded", "Industrial Code section"},
        {"party.plaintiff", "plaintiff"},
        {"party.defendant", "defendant"},
        {"counsel.plaintiff", "plaintiff’s counsel"},
        {"counsel.defense", "defense counsel"},
    };
    // A key without a label gives an empty string, so the supporting line simply goes from the
    // document's name to the quote. Facts such as accident.mechanism and coverage.ground take that
    // path.
    const auto it = labels.find(key);
    return it == labels.end() ? std::string() : " (" + it->second + ")";
}

// "a accident report" reads "an accident report".
std::string with_article(const std::string& noun) {
    // Chooses by the first letter, not by sound. An empty noun is returned early because the next
    // line reads its first character.
    if (noun.empty()) return noun;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(noun[0])));
    const bool vowel = c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
    return (vowel ? "an " : "a ") + noun;
}

// Repeated sources of one sentence named once: "[Doc #1 ch.0 p.1][Doc #1 ch.0 p.1]".
std::string once_each(const std::string& s) {
    // Copies the line while remembering the tags already written, each compared as a whole. A
    // repeated tag is dropped together with the spaces before it, so "12 feet [Doc #1 ch.0 p.1]
    // [Doc #1 ch.0 p.1]." keeps one tag and ends cleanly. The first place a tag appears is the one
    // that stays, even if a later clause used it too. An opening "[Doc " without a closing bracket
    // is copied as plain text.
    std::string out;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '[' && s.compare(i, 5, "[Doc ") == 0) {
            const auto e = s.find(']', i);
            if (e != std::string::npos) {
                const auto tag = s.substr(i, e - i + 1);
                if (seen.insert(tag).second) {
                    out += tag;
                } else {
                    while (!out.empty() && out.back() == ' ') out.pop_back();
                }
                i = e + 1;
                continue;
            }
        }
        out += s[i++];
    }
    // A run of tags reads as one: "[Doc #1 …] [Doc #2 …]" → "[Doc #1 …][Doc #2 …]".
    std::string tight;
    // Runs over the finished copy, since dropping repeats can bring two tags next to each other.
    // On the last character i + 1 equals the length, a position compare accepts, so no extra bound
    // is needed.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == ' ' && i > 0 && out[i - 1] == ']' && out.compare(i + 1, 5, "[Doc ") == 0) {
            continue;
        }
        tight += out[i];
    }
    return tight;
}

// Writes the findings of one case: facts looked up by key, each cited once.
class Writer {
public:
    // The Writer keeps references to the material and the run, so both must outlive it. The fact
    // pointers it hands out point into the material as well.
    Writer(const CaseMaterial& m, const ModelRun& run) : m_(m), run_(run) {}

    // The case's facts of `key`, one per compared value, in document order.
    std::vector<const Fact*> facts(const std::string& key) const {
        // The first fact with a given compared value wins and later ones that agree are skipped.
        // More than one entry in the result therefore means the file holds differing values, which
        // is exactly what conflict() tests. The pointers stay valid only while the material's fact
        // list is not changed.
        std::vector<const Fact*> out;
        std::set<std::string> seen;
        for (const auto& f : m_.facts) {
            if (f.key == key && seen.insert(norm(f)).second) out.push_back(&f);
        }
        return out;
    }
    // Returns the first value and says nothing about others that differ; null means there is no
    // such fact. Subjects where a disagreement matters call conflict() before relying on this.
    const Fact* fact(const std::string& key) const {
        const auto all = facts(key);
        return all.empty() ? nullptr : all.front();
    }
    // The date of the first document of `type` that has one.
    std::string document_date(const std::string& type) const {
        for (const auto& [id, d] : m_.documents) {
            if (d.document_type == type && !d.document_date.empty()) return d.document_date;
        }
        return "";
    }
    bool has_document(const std::string& type) const {
        return std::any_of(m_.documents.begin(), m_.documents.end(),
                           [&](const auto& d) { return d.second.document_type == type; });
    }

    // "[Doc #12 ch.0 p.1]", the fact's citation kept for the answer.
    std::string cite(const Fact& f) {
        // A citation counts as known when document and character span both match. Two facts read
        // from the same passage, say a date and a site, thus share one citation and one supporting
        // line, labelled by whichever was cited first. The tag is returned either way, so each
        // sentence still shows its source. Because this changes out, call it for facts that really
        // go into a sentence.
        const auto m = mention(f.document_id, f.chunk_index, f.page);
        const bool known = std::any_of(out.citations.begin(), out.citations.end(), [&](auto& c) {
            return c.document_id == f.document_id && c.locator.char_start == f.char_start &&
                   c.locator.char_end == f.char_end;
        });
        if (!known) {
            out.citations.push_back(fact_citation(f, m_, run_));
            const auto it = m_.documents.find(f.document_id);
            const auto label = it == m_.documents.end() ? std::string("Document")
                                                        : source_label(it->second, false);
            out.support.push_back("- *" + escape_markdown(label) + "*" + field_label(f.key) +
                                  ": “" + escape_markdown(collapse(f.quote)) + "” [" + m + "]");
        }
        return "[" + m + "]";
    }

    // "[case record]", with the field's last correction when it was corrected.
    std::string record(const std::string& field) const {
        // The field name must match the key used in the corrections; a name not found there gives
        // the plain tag. The time of the correction is cut to its date, giving for instance "[case
        // record, corrected on March 7, 2024]". These tags do not start with "[Doc ", so once_each
        // leaves repeats of them alone.
        const auto it = m_.record.corrections.find(field);
        if (it == m_.record.corrections.end()) return "[case record]";
        std::string s = "[case record, corrected";
        if (!it->second.by.empty()) s += " by " + escape_markdown(it->second.by);
        if (it->second.at.size() >= 10) s += " on " + long_date(it->second.at.substr(0, 10));
        return s + "]";
    }

    // Where the document a fact is from: "the accident report".
    std::string from(const Fact& f) const {
        const auto it = m_.documents.find(f.document_id);
        if (it == m_.documents.end() || it->second.document_type.empty()) return "a document";
        auto t = it->second.document_type;
        // Underscores are replaced first because the next test looks for "ebt " with a space.
        // "ebt_plaintiff" becomes "ebt plaintiff" and then "the plaintiff deposition".
        std::replace(t.begin(), t.end(), '_', ' ');
        if (t.rfind("ebt ", 0) == 0) t = t.substr(4) + " deposition";
        return "the " + t;
    }

    // What the file does hold, by kind of document, for an honest "not in the file".
    std::string on_file(const std::set<std::string>& types) const {
        // An empty set of types means every document counts. Kinds are compared by their final
        // wording, so three accident reports are named once. The file name stands in for a missing
        // type, which happens when no types are asked for, since a filter of named types skips
        // such documents. The result is empty when nothing matches, and callers word their
        // sentence around that.
        std::vector<std::string> held;
        std::set<std::string> seen;
        for (const auto& [id, d] : m_.documents) {
            if (!types.empty() && !types.count(d.document_type)) continue;
            auto t = d.document_type.empty() ? d.filename : d.document_type;
            std::replace(t.begin(), t.end(), '_', ' ');
            if (t == "insurance policy")
                t = "the insurance policy";
            else if (t.rfind("the ", 0) != 0)
                t = with_article(t);
            if (seen.insert(t).second) held.push_back(escape_markdown(t));
        }
        if (held.empty()) return "";
        return held.size() == 1 ? held.front() + " is on file" : join(held) + " are on file";
    }

    // The fallback starts with a capital because callers place it at the start of a sentence.
    std::string person() const {
        return m_.record.claimant.empty() ? "The plaintiff" : escape_markdown(m_.record.claimant);
    }

    // A conflict among the values of `key`: both (or all) stated with their sources.
    bool conflict(const std::string& key, const std::string& what,
                  const std::function<std::string(const Fact&)>& show) {
        // With fewer than two distinct values it writes nothing and returns false, so the caller
        // goes on to its normal sentence. With a report saying 12 and a deposition saying 15 it
        // writes one line: "The file disagrees on the height of the fall: the accident report
        // gives 12 feet [...] and the plaintiff deposition gives 15 feet [...]." The callback
        // decides how a value is worded.
        const auto all = facts(key);
        if (all.size() < 2) return false;
        std::vector<std::string> parts;
        for (const auto* f : all) parts.push_back(from(*f) + " gives " + show(*f) + " " + cite(*f));
        out.lead.push_back("The file disagrees on " + what + ": " + join(parts) + ".");
        return true;
    }

    // Collects everything the subject functions produce. Lines from earlier subjects are still in
    // it when a later one runs, so a test for an empty lead looks at the whole answer so far.
    Findings out;
    std::vector<std::string> sections_asked;  // "240", "241", "200" as the question names them
    bool harness_asked = false;               // the question is about fall protection
    // Raise this together with adding such a line to the lead. case_findings compares it with the
    // number of lines, and a missed or extra count would change whether the question is reported
    // as answered.
    std::size_t gap_lines = 0;  // lead lines that say the file does not hold something

private:
    const CaseMaterial& m_;
    const ModelRun& run_;
};

// A normalized "12" reads "12 feet". An empty or "0" form has no usable number, so the document's
// own words are quoted instead.
std::string feet(const Fact& f) {
    return f.normalized.empty() || f.normalized == "0" ? "“" + said(f.value) + "”"
                                                       : f.normalized + " feet";
}

void employer(Writer& w, const CaseMaterial& m) {
    // The plaintiff's employer is preferred and the general employer field is the fallback. The
    // field name below repeats the same condition so that a correction is looked up for the field
    // actually read.
    const auto& rec =
        m.record.plaintiff_employer.empty() ? m.record.employer : m.record.plaintiff_employer;
    const char* field = m.record.plaintiff_employer.empty() ? "employer" : "plaintiff_employer";
    const auto facts = w.facts("accident.employer");
    if (facts.size() > 1) {
        w.conflict("accident.employer", "the employer",
                   [](const Fact& f) { return said(f.value); });
        return;
    }
    if (!facts.empty()) {
        const auto& f = *facts.front();
        std::string s = w.person() + "’s employer was " + said(f.value) + " " + w.cite(f);
        // The names are compared by letters and digits, so "Co., Inc." against "Co Inc" is no
        // difference. A real difference is added to the sentence with both sources, and the
        // document's name stays in front.
        if (!rec.empty() && letters(rec) != letters(f.value)) {
            s += "; the case record names " + escape_markdown(rec) + " " + w.record(field);
        }
        w.out.lead.push_back(s + ".");
    } else if (!rec.empty()) {
        // The name falls in mid-sentence here, so the lower-case form is used instead of the
        // capitalized fallback of person().
        const auto who = m.record.claimant.empty() ? std::string("the plaintiff") : w.person();
        w.out.lead.push_back("The case record names " + escape_markdown(rec) + " as " + who +
                             "’s employer " + w.record(field) + ".");
    }
}

// Without a judge it adds no line, and case_findings then writes the gap sentence. The part and
// the court are added when the record has them.
void judge(Writer& w, const CaseMaterial& m) {
    if (m.record.judge.empty()) return;
    std::string s = "The case is assigned to " + escape_markdown(m.record.judge);
    if (!m.record.ias_part.empty()) s += ", " + escape_markdown(m.record.ias_part);
    if (!m.record.court.empty()) s += ", " + escape_markdown(m.record.court);
    w.out.lead.push_back(s + " " + w.record("assigned_judge") + ".");
}

void court_dates(Writer& w, const CaseMaterial& m) {
    // Dates before today are history, not the next court date.
    const auto ahead = [&](const std::string& d) { return m.today.empty() || d >= m.today; };
    // The dates are compared as text, which matches calendar order as long as both are written
    // year, month, day. Today itself counts as ahead, and an empty today turns the check off, so
    // every recorded date is then treated as upcoming.
    const auto& next = m.record.next_appearance;
    const auto& trial = m.record.trial_date;
    if (!next.empty() && ahead(next)) {
        std::string s = "The next court date is " + long_date(next);
        if (!m.record.judge.empty()) s += " before " + escape_markdown(m.record.judge);
        w.out.lead.push_back(s + " " + w.record("next_appearance") + ".");
    }
    if (!trial.empty() && ahead(trial)) {
        w.out.lead.push_back("Trial is set for " + long_date(trial) + " " + w.record("trial_date") +
                             ".");
    }
    // Reached with an empty lead, the function explains the gap itself and adds past dates as
    // history. The lead also contains lines of earlier subjects; if those are all there is,
    // nothing is added here and case_findings supplies a shorter sentence.
    if (!w.out.lead.empty()) return;
    std::string s = "The case record holds no upcoming court date";
    if (!next.empty()) s += "; the last recorded appearance was " + long_date(next);
    if (!trial.empty()) s += "; trial was set for " + long_date(trial);
    w.out.lead.push_back(s + " [case record].");
    ++w.gap_lines;
}

void height(Writer& w) {
    // A disagreement ends the subject, because the sentence below would otherwise state one of the
    // heights as settled.
    if (w.conflict("accident.height_feet", "the height of the fall", feet)) return;
    const auto* f = w.fact("accident.height_feet");
    if (!f) return;
    // No number or "0" is reported as no fall from a height, with the document's words quoted and
    // cited. This is still a finding from the file, so it is not counted as a gap.
    if (f->normalized.empty() || f->normalized == "0") {
        w.out.lead.push_back("The file records no fall from a height: " + w.from(*f) + " gives " +
                             feet(*f) + " " + w.cite(*f) + ".");
        return;
    }
    // With a height of 12 and the equipment "extension ladder" this reads "... fell about 12 feet
    // from the extension ladder", followed by the tag for the height and then the one for the
    // equipment. If both come from the same place in a document, once_each later leaves one tag.
    std::string s = w.person() + " fell about " + f->normalized + " feet";
    if (const auto* e = w.fact("accident.equipment")) s += fall_from(e->value) + said(e->value);
    s += " " + w.cite(*f);
    if (const auto* e = w.fact("accident.equipment")) s += " " + w.cite(*e);
    w.out.lead.push_back(s + ".");
}

void device(Writer& w) {
    if (w.conflict("accident.equipment", "the equipment",
                   [](const Fact& f) { return said(f.value); })) {
        return;
    }
    // Lines are gathered locally so that the harness line can be put in front when the question
    // asked about it, without moving lines other subjects have already added.
    std::vector<std::string> lines;
    if (const auto* e = w.fact("accident.equipment")) {
        lines.push_back("The equipment involved was " + said(e->value) + " " + w.cite(*e) + ".");
    }
    if (const auto* h = w.fact("accident.harness")) {
        // Only the normalized form "provided" reads as issued; any other form of this fact reads
        // as not provided.
        const auto line = std::string(h->normalized == "provided" ? "A harness was issued"
                                                                  : "No harness was provided") +
                          " " + w.cite(*h) + ".";
        // "Was a harness provided?" is answered first.
        if (w.harness_asked)
            lines.insert(lines.begin(), line);
        else
            lines.push_back(line);
    }
    for (auto& l : lines) w.out.lead.push_back(std::move(l));
}

void accident(Writer& w, const CaseMaterial& m) {
    const auto* date = w.fact("accident.date");
    const auto* site = w.fact("accident.site");
    const auto* type = w.fact("accident.type");
    const auto* mech = w.fact("accident.mechanism");
    // Testimony is used when no other account of the mechanism exists.
    if (!mech) mech = w.fact("accident.mechanism_testimony");
    // The record's accident date alone is not enough to write this subject. With none of the four
    // facts the function adds nothing, and the gap sentence follows from case_findings.
    if (!date && !site && !type && !mech) return;
    std::string s = w.person() + " was hurt";
    // The normalized form is preferred because long_date can spell it out; a raw value usually
    // passes through as written. The record's date is a fallback, and its tag is added further
    // down under the same condition, so the source shown is the one used.
    if (date)
        s += " on " + long_date(date->normalized.empty() ? date->value : date->normalized);
    else if (!m.record.accident_date.empty())
        s += " on " + long_date(m.record.accident_date);
    if (site) s += " at " + said(site->value);
    if (type) s += " (" + lower(said(type->value)) + ")";
    s += " ";
    for (const auto* f : {date, site, type}) {
        if (f) s += w.cite(*f);
    }
    if (!date && !m.record.accident_date.empty()) s += w.record("accident_date");
    w.out.lead.push_back(s + ".");
    // The height is mentioned separately when there is no account of the mechanism to tell how the
    // fall happened, and then only if it is a number other than "0".
    if (mech) {
        w.out.lead.push_back("According to " + w.from(*mech) + ", " + said(mech->value) + " " +
                             w.cite(*mech) + ".");
    } else if (const auto* h = w.fact("accident.height_feet");
               h && !h->normalized.empty() && h->normalized != "0") {
        w.out.lead.push_back("The fall was about " + h->normalized + " feet " + w.cite(*h) + ".");
    }
}

void injuries(Writer& w) {
    std::vector<std::string> named, cites;
    for (const auto* f : w.facts("injury.diagnosis")) {
        // Stops at five diagnoses before citing the next, so no citation is stored for an injury
        // the sentence does not name. The tags are kept apart and follow the whole list.
        if (named.size() == 5) break;
        named.push_back(said(f->value));
        cites.push_back(w.cite(*f));
    }
    if (!named.empty()) {
        std::string s = "The records show " + join(named) + " ";
        for (const auto& c : cites) s += c;
        w.out.lead.push_back(s + ".");
    }
    const auto surgery = w.facts("injury.surgery");
    if (!surgery.empty()) {
        std::string s = "Surgery: " + said(surgery.front()->value);
        // The surgery date is stated only in its normalized form; without it the procedure is
        // still named and cited.
        if (const auto* d = w.fact("injury.surgery_date"); d && !d->normalized.empty()) {
            s += " on " + long_date(d->normalized) + " " + w.cite(*d);
        }
        w.out.lead.push_back(s + " " + w.cite(*surgery.front()) + ".");
    }
}

void treatment(Writer& w) {
    const auto surgery = w.facts("injury.surgery");
    if (!surgery.empty()) {
        std::string s = w.person() + " underwent " + said(surgery.front()->value);
        if (const auto* d = w.fact("injury.surgery_date"); d && !d->normalized.empty()) {
            s += " on " + long_date(d->normalized) + " " + w.cite(*d);
        }
        // The absence of surgery is stated only when a diagnosis shows the file covers the
        // injuries. With neither, no line is written here and the subject can still be reported as
        // a gap.
        w.out.lead.push_back(s + " " + w.cite(*surgery.front()) + ".");
    } else if (!w.facts("injury.diagnosis").empty()) {
        w.out.lead.push_back("No surgery is recorded in the file.");
    }
    // Each part carries its own tag because the parts may come from different documents. Each also
    // starts in lower case, so any of them can come first and be capitalized at the end.
    std::vector<std::string> parts;
    if (const auto* t = w.fact("injury.treater")) {
        parts.push_back("treated by " + said(t->value) + " " + w.cite(*t));
    }
    if (const auto* s = w.fact("injury.work_status")) {
        parts.push_back("not cleared to return to work " + w.cite(*s));
    }
    if (const auto* l = w.fact("injury.time_lost_weeks")) {
        parts.push_back(l->normalized + " weeks lost " + w.cite(*l));
    }
    if (!parts.empty()) w.out.lead.push_back(capitalized(join(parts)) + ".");
}

// Writes the pleaded sections, then the regulations relied on. It is also called by posture(), so
// it adds lines without assuming the question was about the claims.
void labor_law(Writer& w) {
    std::vector<std::string> sections, cites;
    for (const auto* f : w.facts("claim.pleaded")) {
        sections.push_back("§ " + (f->normalized.empty() ? said(f->value) : f->normalized));
        cites.push_back(w.cite(*f));
    }
    if (!sections.empty()) {
        // Example: asked about 200 with 240(1) and 241(6) pleaded, it writes "No Labor Law § 200
        // claim is pleaded; the complaint pleads Labor Law § 240(1) and § 241(6)". The match is by
        // substring, so an asked "240" finds "§ 240(1)". The verb phrase starts in lower case when
        // a denial comes before it.
        std::string s;
        // "Is there a §240 claim?": a section asked for and not pleaded is said so first.
        for (const auto& asked : w.sections_asked) {
            const bool pleaded = std::any_of(sections.begin(), sections.end(), [&](auto& x) {
                return x.find(asked) != std::string::npos;
            });
            if (!pleaded) s += "No Labor Law § " + asked + " claim is pleaded; ";
        }
        s += (s.empty() ? "The complaint pleads Labor Law " : "the complaint pleads Labor Law ") +
             join(sections) + " ";
        for (const auto& c : cites) s += c;
        w.out.lead.push_back(s + ".");
    }
    std::vector<std::string> codes;
    // The list of tags is reused, so it is emptied first; otherwise the regulations would carry
    // the tags of the pleaded sections.
    cites.clear();
    for (const auto* f : w.facts("nycrr.pleaded")) {
        if (codes.size() == 4) break;
        codes.push_back("12 NYCRR " + (f->normalized.empty() ? said(f->value) : f->normalized));
        cites.push_back(w.cite(*f));
    }
    if (!codes.empty()) {
        std::string s = "Under § 241(6) it relies on " + join(codes) + " ";
        for (const auto& c : cites) s += c;
        w.out.lead.push_back(s + ".");
    }
}

void coverage(Writer& w) {
    std::vector<std::string> parts;
    const auto* carrier = w.fact("coverage.carrier");
    const auto* number = w.fact("coverage.policy_number");
    const auto* occ = w.fact("coverage.per_occurrence_limit");
    const auto* agg = w.fact("coverage.aggregate_limit");
    // An aggregate limit alone does not carry a sentence, so the function returns and the subject
    // is treated as a gap.
    if (!carrier && !number && !occ) return;
    std::string s = carrier ? said(carrier->value) + " insures the defendant" : "The policy";
    if (number) s += " under policy " + said(number->value);
    if (occ) s += ", with " + dollars(occ->normalized) + " each occurrence";
    // The joining word depends on whether an occurrence limit came before: "with $1,000,000 each
    // occurrence and $2,000,000 aggregate", or ", with $2,000,000 aggregate" by itself.
    if (agg) s += (occ ? " and " : ", with ") + dollars(agg->normalized) + " aggregate";
    s += " ";
    for (const auto* f : {carrier, number, occ, agg}) {
        if (f) s += w.cite(*f);
    }
    w.out.lead.push_back(s + ".");
}

std::string response_name(const Fact& f) {
    // Two answers are told apart here: any normalized form other than "disclaimer" is worded as a
    // reservation of rights.
    return f.normalized == "disclaimer" ? "a disclaimer of coverage" : "a reservation of rights";
}

// Three states are kept apart: a tender date read from a document, a tender letter without such a
// date, and no sign of a tender. The first two may be followed by the carrier's answer or by a
// line that none is on file. An answer without either is still reported by itself.
void tender(Writer& w) {
    const auto* date = w.fact("coverage.tender_date");
    const auto* to = w.fact("coverage.sub_carrier");
    const auto* response = w.fact("coverage.response");
    if (date) {
        std::string s = "The defense was tendered";
        if (to) s += " to " + said(to->value);
        s += " on " + long_date(date->normalized) + " " + w.cite(*date);
        if (to) s += w.cite(*to);
        w.out.lead.push_back(s + ".");
    } else if (w.has_document("tender_letter")) {
        // A letter whose tender date was not read from it still shows the defense was tendered.
        std::string s = "The defense was tendered: a tender letter";
        const auto dated = w.document_date("tender_letter");
        if (!dated.empty()) s += " of " + long_date(dated);
        w.out.lead.push_back(s + " is on file.");
    }
    if (response) {
        std::string s =
            "The carrier answered with " + response_name(*response) + " " + w.cite(*response);
        if (const auto* g = w.fact("coverage.ground")) {
            s += ": " + said(g->value) + " " + w.cite(*g);
        }
        w.out.lead.push_back(s + ".");
    } else if (date || w.has_document("tender_letter")) {
        w.out.lead.push_back("The file holds no answer to the tender yet.");
    }
    // The gap needs all three signs to be missing. The sentence then names the related papers the
    // file does hold, such as "; the insurance policy is on file.", or says there are no coverage
    // papers.
    if (!date && !response && !w.has_document("tender_letter")) {
        std::string s = "The file holds no tender letter";
        const auto held = w.on_file({"insurance_policy", "reservation_of_rights_letter",
                                     "disclaimer_letter", "subcontract"});
        s += held.empty() ? ", and no coverage papers." : "; " + held + ".";
        w.out.lead.push_back(s);
        ++w.gap_lines;
    }
}

// Reads the same response fact as tender(), but says nothing on the tender itself. A missing
// response is worded and counted as a gap here, which is why gap_name has no words for this
// subject.
void disclaimer(Writer& w) {
    const auto* response = w.fact("coverage.response");
    if (!response) {
        std::string s = "The file holds no disclaimer or reservation of rights";
        const auto held = w.on_file({"insurance_policy", "tender_letter", "subcontract"});
        w.out.lead.push_back(s + (held.empty() ? "." : "; " + held + "."));
        ++w.gap_lines;
        return;
    }
    std::string s =
        "The carrier answered with " + response_name(*response) + " " + w.cite(*response);
    if (const auto* g = w.fact("coverage.ground")) s += ": " + said(g->value) + " " + w.cite(*g);
    w.out.lead.push_back(s + ".");
}

void parties(Writer& w, const CaseMaterial& m) {
    // Each part starts with a lower-case phrase so that whichever comes first can open the
    // sentence. The defense firm is the one part taken from the record, so it carries a record tag
    // and stores no document citation.
    std::vector<std::string> parts;
    if (const auto* p = w.fact("party.plaintiff")) {
        parts.push_back("the plaintiff is " + said(p->value) + " " + w.cite(*p));
    }
    std::vector<std::string> defendants;
    std::string dcites;
    for (const auto* d : w.facts("party.defendant")) {
        // The limit is checked before the name and its tag are added, so both stay in step at no
        // more than four defendants.
        if (defendants.size() == 4) break;
        defendants.push_back(said(d->value));
        dcites += w.cite(*d);
    }
    if (!defendants.empty())
        parts.push_back("the defendants are " + join(defendants) + " " + dcites);
    if (const auto* c = w.fact("counsel.plaintiff")) {
        parts.push_back("plaintiff’s counsel is " + said(c->value) + " " + w.cite(*c));
    }
    if (!m.record.defense_firm.empty()) {
        parts.push_back("the defense firm is " + escape_markdown(m.record.defense_firm) + " " +
                        w.record("defense_firm"));
    }
    if (!parts.empty()) w.out.lead.push_back(capitalized(join(parts)) + ".");
}

void witnesses(Writer& w) {
    // Who saw the accident, then who has been deposed: a deponent is no eyewitness.
    for (const auto& [key, lead] :
         {std::pair<const char*, const char*>{"accident.witness", "The witness named is "},
          {"deposition.witness", "Deposed so far: "}}) {
        std::vector<std::string> names;
        std::string cites;
        std::set<std::string> seen;
        for (const auto* f : w.facts(key)) {
            // facts() has already merged equal compared values; this second test merges names that
            // read the same once cleaned and lower-cased, even if their normalized forms differ.
            // Beyond four names, neither the name nor a citation is added.
            if (!seen.insert(lower(said(f->value))).second || names.size() == 4) continue;
            names.push_back(said(f->value));
            cites += w.cite(*f);
        }
        if (names.empty()) continue;
        std::string s = lead;
        // The plural wording applies to eyewitnesses; the lead for depositions reads the same for
        // one name or several.
        if (names.size() > 1 && std::string(key) == "accident.witness")
            s = "The witnesses named are ";
        w.out.lead.push_back(s + join(names) + " " + cites + ".");
    }
}

// Gives for instance "in suit, at the discovery stage". A status not in the table is shown as
// stored, and an empty result tells posture() to say that no status is recorded.
std::string status_words(const CaseRecord& r) {
    std::string s;
    static const std::map<std::string, std::string> statuses = {{"pre_suit", "pre-suit"},
                                                                {"in_suit", "in suit"},
                                                                {"trial_ready", "trial-ready"},
                                                                {"verdict", "closed by verdict"},
                                                                {"disposed", "disposed of"}};
    if (!r.status.empty()) {
        const auto it = statuses.find(r.status);
        s += it == statuses.end() ? r.status : it->second;
    }
    if (!r.stage.empty()) {
        auto st = r.stage;
        std::replace(st.begin(), st.end(), '_', ' ');
        s += (s.empty() ? "" : ", at the ") + st + " stage";
    }
    return s;
}

// Disagreements in the file, each with both sources; how many were found.
int conflicts(Writer& w) {
    // Counts the topics in disagreement, not the facts: conflict() returns a bool that adds 0 or
    // 1. Three different heights count once. The sentences are added to the lead as a side effect,
    // so calling this twice for one answer would repeat them.
    int n = 0;
    n += w.conflict("accident.height_feet", "the height of the fall", feet);
    n += w.conflict("accident.date", "the accident date",
                    [](const Fact& f) { return long_date(f.normalized); });
    n += w.conflict("accident.employer", "the employer",
                    [](const Fact& f) { return said(f.value); });
    n += w.conflict("accident.equipment", "the equipment",
                    [](const Fact& f) { return said(f.value); });
    n += w.conflict("accident.harness", "whether a harness was issued", [](const Fact& f) {
        return f.normalized == "provided" ? std::string("a harness issued")
                                          : std::string("no harness");
    });
    return n;
}

void open_items(Writer& w, const CaseMaterial& m, std::size_t limit) {
    // Takes the first items in the order the material holds them. The deadline is cut to ten
    // characters so that a timestamp is still spelled out as a date.
    for (std::size_t i = 0; i < m.open_items.size() && i < limit; ++i) {
        const auto& item = m.open_items[i];
        std::string s = "Open: " + said(item.action);
        if (item.deadline) s += ", due " + long_date(item.deadline->substr(0, 10));
        w.out.lead.push_back(s + " [case record, action items].");
    }
}

// The opening sentence is written whatever the record holds, so this subject does not end up
// without a line. After it come the fall, the pleaded claims, the disagreements and up to three
// open items.
void posture(Writer& w, const CaseMaterial& m) {
    std::string s = escape_markdown(m.record.caption);
    const auto status = status_words(m.record);
    s += status.empty() ? " has no recorded status" : " is " + status;
    if (!m.record.judge.empty()) s += ", before " + escape_markdown(m.record.judge);
    s += " " + w.record("case_stage");
    const auto ahead = [&](const std::string& d) { return m.today.empty() || d >= m.today; };
    if (!m.record.next_appearance.empty()) {
        // Past dates stay in this summary but are worded as history, whereas court_dates() puts
        // upcoming dates first and mentions past ones when nothing lies ahead.
        s += (ahead(m.record.next_appearance) ? "; the next court date is "
                                              : "; the last recorded appearance was ") +
             long_date(m.record.next_appearance) + " " + w.record("next_appearance");
    }
    if (!m.record.trial_date.empty()) {
        s += (ahead(m.record.trial_date) ? "; trial is set for " : "; trial was set for ") +
             long_date(m.record.trial_date) + " " + w.record("trial_date");
    }
    w.out.lead.push_back(s + ".");
    if (const auto* h = w.fact("accident.height_feet");
        h && !h->normalized.empty() && h->normalized != "0") {
        std::string line = "The claim rests on a fall of about " + h->normalized + " feet";
        if (const auto* e = w.fact("accident.equipment")) {
            line += fall_from(e->value) + said(e->value) + " " + w.cite(*e);
        }
        w.out.lead.push_back(line + " " + w.cite(*h) + ".");
    }
    labor_law(w);
    conflicts(w);
    open_items(w, m, 3);
}

void verify_first(Writer& w, const CaseMaterial& m) {
    // Disagreements are written first, and their count is kept for the closing test.
    const int found = conflicts(w);
    std::vector<std::string> missing;
    if (m.record.judge.empty()) missing.push_back("the assigned judge");
    if (m.record.next_appearance.empty()) missing.push_back("the next court date");
    // The employer counts as missing only when both record fields are empty, the same two that
    // employer() reads.
    if (m.record.plaintiff_employer.empty() && m.record.employer.empty()) {
        missing.push_back("the employer");
    }
    if (!missing.empty()) {
        w.out.lead.push_back("The case record does not hold " + join(missing) + " [case record].");
    }
    // A tender date without a response is an open point. The next test covers the opposite case,
    // with neither a date nor a letter, so the two lines exclude each other.
    if (const auto* t = w.fact("coverage.tender_date"); t && !w.fact("coverage.response")) {
        w.out.lead.push_back("The tender of " + long_date(t->normalized) +
                             " has no answer on file " + w.cite(*t) + ".");
    }
    if (!w.has_document("tender_letter") && !w.fact("coverage.tender_date")) {
        w.out.lead.push_back(
            "The file holds no tender letter: confirm whether the defense was "
            "tendered.");
    }
    open_items(w, m, 5);
    // The all-clear needs every check to have found nothing. The empty lead matters as well: it
    // keeps this sentence out after a tender line above, and also after lines from subjects
    // handled earlier.
    if (found == 0 && missing.empty() && m.open_items.empty() && w.out.lead.empty()) {
        w.out.lead.push_back(
            "The file shows no disagreement among its facts, and the case "
            "record has no open items.");
    }
}

// The words a subject's gap is named by.
const char* gap_name(Subject s) {
    switch (s) {
        case Subject::Employer:
            return "the plaintiff’s employer";
        case Subject::Judge:
            return "an assigned judge";
        case Subject::CourtDates:
            return "an upcoming court date";
        case Subject::Height:
            return "the height of a fall";
        case Subject::Device:
            return "the equipment involved";
        case Subject::Injuries:
            return "the injuries";
        case Subject::Treatment:
            return "treatment or surgery";
        case Subject::LaborLaw:
            return "the Labor Law claims pleaded";
        case Subject::Coverage:
            return "the insurance coverage";
        case Subject::Witnesses:
            return "a witness";
        case Subject::Accident:
            return "how the accident happened";
        case Subject::Parties:
            return "the parties";
        default:
            return "";
    }
}

// Names the documents worth mentioning when a subject has no facts. The empty default is read by
// on_file as every type, so for the pleaded claims or the parties the sentence lists all kinds of
// document on file. The sets are static, which keeps the returned reference valid.
const std::set<std::string>& gap_types(Subject s) {
    static const std::set<std::string> none;
    static const std::set<std::string> medical = {"medical_record", "bill_of_particulars"};
    static const std::set<std::string> cover = {"insurance_policy", "tender_letter",
                                                "reservation_of_rights_letter", "disclaimer_letter",
                                                "subcontract"};
    static const std::set<std::string> accident = {"accident_report", "ebt_plaintiff",
                                                   "ebt_defendant", "verified_complaint"};
    switch (s) {
        case Subject::Injuries:
        case Subject::Treatment:
            return medical;
        case Subject::Coverage:
            return cover;
        case Subject::Height:
        case Subject::Device:
        case Subject::Accident:
        case Subject::Employer:
        case Subject::Witnesses:
            return accident;
        default:
            return none;
    }
}

}  // namespace

// Subjects are handled in the order the question gives them, and their lines keep that order. The
// qualifiers are read first because device() and labor_law() use the flags to decide what to say
// first.
Findings case_findings(const Question& q, const CaseMaterial& m, const ModelRun& run) {
    Writer w(m, run);
    for (const auto& qual : q.qualifiers) {
        if (same_stem(qual, "harness") || qual == "protection") w.harness_asked = true;
        for (const char* section : {"240", "241", "200"}) {
            if (qual.find(section) != std::string::npos) w.sections_asked.push_back(section);
        }
    }
    for (const auto subject : q.subjects) {
        // The number of lines before the subject runs is the test for whether it wrote anything,
        // since the lead is shared by all subjects.
        const auto before = w.out.lead.size();
        switch (subject) {
            case Subject::Employer:
                employer(w, m);
                break;
            case Subject::Judge:
                judge(w, m);
                break;
            case Subject::CourtDates:
                court_dates(w, m);
                break;
            case Subject::Height:
                height(w);
                break;
            case Subject::Device:
                device(w);
                break;
            case Subject::Accident:
                accident(w, m);
                break;
            case Subject::Injuries:
                injuries(w);
                break;
            case Subject::Treatment:
                treatment(w);
                break;
            case Subject::LaborLaw:
                labor_law(w);
                break;
            case Subject::Coverage:
                coverage(w);
                break;
            case Subject::Tender:
                tender(w);
                break;
            case Subject::Disclaimer:
                disclaimer(w);
                break;
            case Subject::Parties:
                parties(w, m);
                break;
            case Subject::Witnesses:
                witnesses(w);
                break;
            case Subject::Posture:
                posture(w, m);
                break;
            case Subject::VerifyFirst:
                verify_first(w, m);
                break;
            case Subject::None:
                break;
        }
        // Court dates and the judge live in the case record, so their gap sentences cite the
        // record and do not list documents. The remaining subjects that have gap words speak of
        // the file and add the related papers it holds.
        if (w.out.lead.size() == before && subject == Subject::CourtDates) {
            w.out.lead.push_back(
                "The case record holds no upcoming court date or trial date "
                "[case record].");
            ++w.gap_lines;
        } else if (w.out.lead.size() == before && subject == Subject::Judge) {
            w.out.lead.push_back("The case record names no assigned judge [case record].");
            ++w.gap_lines;
        } else if (w.out.lead.size() == before && *gap_name(subject)) {
            std::string s = std::string("The file holds nothing on ") + gap_name(subject);
            const auto held = w.on_file(gap_types(subject));
            s += held.empty() ? "." : "; " + held + ".";
            w.out.lead.push_back(capitalized(s));
            ++w.gap_lines;
        }
    }
    // Done after all subjects have finished and line by line, so a tag may still appear again in
    // another line.
    for (auto& line : w.out.lead) line = once_each(line);
    // Both flags can be true at once: three lines of which one is a gap give a gap and an answer.
    // Gap lines alone give a gap without an answer, and an empty lead gives neither.
    w.out.gap = w.gap_lines > 0;
    w.out.answered = w.out.lead.size() > w.gap_lines;
    // The findings are a member of the Writer, not a local variable, so without the move they
    // would be copied.
    return std::move(w.out);
}

// Tells whether a text has a word that belongs to the subject. A subject without a word list, such
// as Posture, gives false.
bool passage_speaks_to(Subject s, const std::string& text) {
    static const std::map<Subject, std::vector<std::string>> words = {
        {Subject::Employer, {"employer", "employed"}},
        {Subject::Judge, {"hon", "justice", "judge"}},
        {Subject::CourtDates, {"appearance", "conference", "adjourned", "calendar"}},
        {Subject::Height, {"feet", "foot"}},
        {Subject::Device, {"ladder", "scaffold", "hoist", "lift", "harness"}},
        {Subject::Injuries, {"injury", "fracture", "tear", "diagnosis", "herniation"}},
        {Subject::Treatment, {"surgery", "arthroscopy", "fusion", "treated", "therapy"}},
        {Subject::LaborLaw, {"240", "241"}},
        {Subject::Coverage, {"policy", "insured", "carrier", "coverage"}},
        {Subject::Witnesses, {"witness", "witnessed"}},
        {Subject::Tender, {"tender", "tendered", "tendering"}},
        {Subject::Disclaimer, {"disclaim", "disclaimer", "reservation"}},
        {Subject::Accident, {"fell", "accident", "incident"}},
        {Subject::Parties, {"plaintiff", "defendant"}},
    };
    const auto it = words.find(s);
    if (it == words.end()) return false;
    for (const auto& w : words_of_text(text)) {
        for (const auto& cue : it->second) {
            // Words are compared by stem, while a cue that starts with a digit may also sit inside
            // a longer word, so "240" is found in "240(1)".
            if (same_stem(w, cue) || (std::isdigit(static_cast<unsigned char>(cue[0])) &&
                                      w.find(cue) != std::string::npos)) {
                return true;
            }
        }
    }
    return false;
}

// Every qualifier must be met by some fact, otherwise the case is left out of the list. A question
// without qualifiers returns nothing, since there would be nothing to select cases by.
std::optional<CaseLine> list_line(const Question& q, const CaseMaterial& m, const ModelRun& run) {
    if (q.qualifiers.empty()) return std::nullopt;
    // Each qualifier held by a fact of the case (the first such fact is cited), or, for a
    // section number, by a pleaded claim.
    std::vector<const Fact*> hits;
    for (const auto& qual : q.qualifiers) {
        const Fact* hit = nullptr;
        for (const auto& f : m.facts) {
            // Fall protection is no fall: "No personal fall arrest equipment issued".
            if (f.key == "accident.harness" || f.key == "accident.anchorage") continue;
            const auto words = words_of_text(f.value + " " + f.normalized);
            // A qualifier that starts with a digit also matches inside a word, so "240" finds a
            // pleaded "240(1)". Both the value and its normalized form are searched, because the
            // section number may stand in just one of them.
            if (std::any_of(words.begin(), words.end(), [&](const std::string& w) {
                    return same_stem(w, qual) ||
                           (std::isdigit(static_cast<unsigned char>(qual[0])) &&
                            w.find(qual) != std::string::npos);
                })) {
                hit = &f;
                break;
            }
        }
        if (!hit) return std::nullopt;
        // One fact may meet two qualifiers; it is then named and cited once.
        if (std::find(hits.begin(), hits.end(), hit) == hits.end()) hits.push_back(hit);
    }
    // The Writer serves here for cite() alone. Its citations are moved into the line below, and
    // the supporting quotes it gathers are dropped with it.
    Writer w(m, run);
    std::string s = "**" + escape_markdown(m.record.caption) + "**";
    if (m.record.is_priority) s += " (hot)";
    s += ":";
    for (std::size_t i = 0; i < hits.size(); ++i) {
        s += (i ? "; " : " ") + said(hits[i]->value) + " " + w.cite(*hits[i]);
    }
    CaseLine line;
    line.case_id = m.record.id;
    // A case without a stage gets a group of its own, so the group is not left empty.
    line.group = m.record.stage.empty() ? "unstaged" : m.record.stage;
    line.hot = m.record.is_priority;
    line.text = std::move(s);
    line.citations = std::move(w.out.citations);
    return line;
}

}  // namespace merid::server::chat
