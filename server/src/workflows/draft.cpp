/*
 * Turns the facts held for a case into a finished draft, setting them into the fixed wording of a
 * court paper, letter, outline or report. draft_locally fills the caption, letter fields and
 * signature, then hands the draft to the template function that matches the template id. That
 * function composes sentences from Pieces, and Writer turns them into styled paragraphs on the
 * shared Draft, with a numbered footnote for a cited fact and a bracketed gap where a fact is
 * missing. authorities_for works out which catalogue keys a template may cite, and Writer refuses
 * keys outside the set it is given. draft_text and draft_record read the completed draft, so they
 * come last.
 */
#include "workflows/draft.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>

#include "intelligence/analysis.hpp"
#include "intelligence/authorities.hpp"
#include "intelligence/text_span.hpp"

namespace merid::server::workflows {

namespace json = boost::json;
using intelligence::Fact;
using intelligence::Material;

namespace {

// Makes a stored type readable: "daily_log" becomes "Daily log", with only the first letter
// raised. An empty type becomes "Document", which also guarantees that out[0] exists.
std::string humanize(const std::string& type) {
    std::string out = type.empty() ? "Document" : type;
    std::replace(out.begin(), out.end(), '_', ' ');
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// Works byte by byte. The cast to unsigned char matters because std::toupper is undefined for
// negative values, which a plain char can hold for bytes above 127, such as those of accented
// letters.
std::string upper(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::string lower(std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// An absent key and a value that is not a string both come back as an empty string, so callers
// need a single emptiness test.
std::string detail(const json::object& d, const char* key) {
    const auto* v = d.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

// One piece of a sentence: plain text, a fact stated with its citation, or a gap.
struct Piece {
    // The words to print, used when gap is empty. For a stated fact this is the fact's value,
    // though a caller may clear it and keep the fact, which leaves a bare footnote mark.
    std::string text;
    // Borrowed, not owned. It has to stay valid until the piece reaches Writer::add, which copies
    // what the citation needs; after that the pointer is no longer used.
    const Fact* fact = nullptr;
    std::string gap;  // what the attorney confirms, when there is no fact
    bool bold = false;
};

Piece T(std::string s) {
    return {std::move(s), nullptr, {}, false};
}
Piece B(std::string s) {
    return {std::move(s), nullptr, {}, true};
}
// The argument names what is missing, without brackets; add wraps it through gap_text. An empty
// argument does not count as a gap, since add recognises one by its non-empty text.
Piece G(std::string what) {
    return {{}, nullptr, std::move(what), false};
}

// Appends paragraphs to a draft in the order of the calls and keeps the footnotes and cited
// authorities in step with them. Building a Piece from a fact changes nothing in the draft; the
// footnote comes into being when the piece is added. Authorities differ: they are recorded as soon
// as the piece is built.
class Writer {
public:
    // Keeps references to all three arguments, so the material, the draft and the set of allowed
    // keys must outlive the writer.
    Writer(const Material& m, Draft& d, const std::set<std::string>& allowed)
        : m_(m), d_(d), allowed_(allowed) {}

    // The fact's value cited to its passage, or a gap naming what is missing.
    Piece F(const std::string& key, const std::string& what) const {
        if (const auto* f = m_.first(key)) return {f->value, f, {}, false};
        return G(what);
    }
    const Fact* first(const std::string& key) const { return m_.first(key); }
    // For a fact the caller has already chosen. Callers that pass an empty description must pass a
    // non-null fact, because a null fact with an empty description would print as nothing instead
    // of as a gap.
    Piece F(const Fact* f, const std::string& what) const {
        if (f) return {f->value, f, {}, false};
        return G(what);
    }

    void heading(const std::string& text) { add(Style::Heading, {B(text)}); }
    void title(const std::string& text) { add(Style::Title, {B(text)}); }
    void numbered(std::vector<Piece> pieces) { add(Style::Numbered, std::move(pieces)); }
    void body(std::vector<Piece> pieces) { add(Style::Body, std::move(pieces)); }
    void bullet(std::vector<Piece> pieces) { add(Style::Bullet, std::move(pieces)); }

    // Cites an authority of the reviewed catalogue by its citation text; a key the catalogue does
    // not hold is never cited.
    std::optional<Piece> authority(const std::string& key) {
        // The set given to the writer is tested before the catalogue, so a key the catalogue holds
        // is still refused when the current draft may not cite it.
        if (!allowed_.count(key)) return std::nullopt;
        const auto entry = intelligence::authority_entry(key);
        if (!entry.is_object()) return std::nullopt;
        // Records a key once, at its first citation, so d_.authorities lists the keys in the order
        // they were first cited. A later citation of the same key still gets its text but adds no
        // second entry.
        if (std::find(d_.authorities.begin(), d_.authorities.end(), key) == d_.authorities.end()) {
            d_.authorities.push_back(key);
        }
        const auto& o = entry.as_object();
        const std::string kind(o.at("kind").as_string());
        // A decision is named by its caption and its citation, joined by a comma; any other kind
        // of entry is named by its caption alone. The at() calls throw if an entry lacks one of
        // these fields.
        if (kind == "decision") {
            return T(std::string(o.at("caption").as_string()) + ", " +
                     std::string(o.at("citation").as_string()));
        }
        return T(std::string(o.at("caption").as_string()));
    }
    // The form the templates use inside a sentence. A refused key leaves a visible gap such as
    // "authority lab-200", so the sentence keeps its place for the citation and the omission
    // shows.
    Piece A(const std::string& key) {
        if (auto p = authority(key)) return *p;
        return G("authority " + key);
    }

    // Builds the label of a footnote, for example "Daily log, Doc #12, p. 3". When the material
    // has no document with that id, the type is taken as empty and the label starts with
    // "Document".
    std::string source_of(const Fact& f) const {
        const auto* doc = m_.document(f.document_id);
        return humanize(doc ? doc->document_type : "") + ", Doc #" + std::to_string(f.document_id) +
               ", p. " + std::to_string(f.page);
    }

private:
    // The single place where pieces become spans and where footnotes are numbered. Because
    // numbering happens here, the notes run in the order paragraphs are added, whatever order
    // their pieces were built in.
    void add(Style style, std::vector<Piece> pieces) {
        Paragraph p;
        p.style = style;
        for (auto& piece : pieces) {
            Span s;
            // A gap takes precedence over text, and its text goes through gap_text so that the
            // marker has the same form throughout the draft.
            if (!piece.gap.empty()) {
                s.kind = Span::Kind::Gap;
                s.text = gap_text(piece.gap);
            } else {
                s.kind = piece.bold ? Span::Kind::Bold : Span::Kind::Text;
                s.text = std::move(piece.text);
            }
            // Copies the position and the quote out of the fact, so the draft does not depend on
            // the fact afterwards. A fact stated twice gets two footnotes, one for each place it
            // is stated.
            if (piece.fact) {
                Citation c;
                c.document_id = piece.fact->document_id;
                c.page = piece.fact->page;
                c.char_start = piece.fact->char_start;
                c.char_end = piece.fact->char_end;
                c.source = source_of(*piece.fact);
                c.quote = piece.fact->quote;
                d_.footnotes.push_back(std::move(c));
                // Taken after the push, so numbers start at 1: the first citation gives size 1 and
                // footnote 1. Footnote n is therefore d_.footnotes[n - 1], and zero is left to
                // mean that a span has none.
                s.footnote = static_cast<int>(d_.footnotes.size());
            }
            p.spans.push_back(std::move(s));
        }
        d_.body.push_back(std::move(p));
    }

    const Material& m_;
    Draft& d_;
    const std::set<std::string>& allowed_;
};

// How a chronology entry introduces a fact of its key.
std::string key_label(const std::string& key) {
    static const std::map<std::string, std::string> labels = {
        {"injury.surgery", "surgery"},
        {"injury.diagnosis", "diagnosis"},
        {"injury.treater", "treating provider"},
        {"injury.work_status", "work status"},
        {"coverage.response", "carrier's response"},
        {"coverage.ground", "ground stated"},
        {"coverage.carrier", "carrier"},
        {"coverage.sub_carrier", "carrier tendered to"},
        {"deposition.witness", "witness deposed"},
        {"claim.pleaded", "claim pleaded"},
        {"party.plaintiff", "plaintiff"},
        {"accident.date", "accident date"},
    };
    const auto it = labels.find(key);
    if (it != labels.end()) return it->second;
    // Labels a key missing from the table by what follows its first dot: "accident.height_feet"
    // becomes "height feet". With no dot, find returns npos, and adding one wraps to 0, so the
    // whole key is kept.
    auto label = key.substr(key.find('.') + 1);
    std::replace(label.begin(), label.end(), '_', ' ');
    return label;
}

// The documents of the case whose type contains any of the words.
std::vector<const intelligence::DocumentRef*> documents_like(const Material& m,
                                                             const std::vector<const char*>& w) {
    std::vector<const intelligence::DocumentRef*> out;
    for (const auto& d : m.documents()) {
        // Type and filename are searched together, so a document filed under a general type is
        // still found by its name. The text is lowered here and the words are not, so callers must
        // pass lower-case words.
        const auto type = lower(d.document_type + " " + d.filename);
        for (const char* word : w) {
            // A plain substring test: "photo" also matches "site_photos.zip". The break below
            // lists a document once even when several words match it.
            if (type.find(word) != std::string::npos) {
                out.push_back(&d);
                break;
            }
        }
    }
    return out;
}

std::string doc_name(const intelligence::DocumentRef& d) {
    return humanize(d.document_type) + " (Doc #" + std::to_string(d.id) + ")";
}

// The facts of one document, in place order.
std::vector<const Fact*> facts_of(const Material& m, std::int64_t document_id) {
    std::vector<const Fact*> out;
    for (const auto& f : m.facts()) {
        // Keeps the order in which the material lists its facts, so front() on the result is the
        // first of them. The pointers lead into the material and are valid as long as it is.
        if (f.document_id == document_id) out.push_back(&f);
    }
    return out;
}

// The 12 NYCRR sections pleaded, as catalogue keys when the catalogue holds them.
std::vector<std::pair<const Fact*, std::string>> pleaded_sections(const Material& m) {
    std::vector<std::pair<const Fact*, std::string>> out;
    std::set<std::string> seen;
    for (const auto* f : m.all("nycrr.pleaded")) {
        // Compares the normalized form, so a section pleaded twice in different wording is listed
        // once, cited to its first mention.
        if (!seen.insert(f->normalized).second) continue;
        std::string key = "nycrr-" + f->normalized;
        // The exact section is preferred. When the catalogue lacks it and it begins with "23-5",
        // the general entry stands in: "23-5.18" is tried as "nycrr-23-5.18" and then as
        // "nycrr-23-5". rfind with position 0 tests the prefix only.
        if (!intelligence::authority_entry(key).is_object() &&
            f->normalized.rfind("23-5", 0) == 0) {
            key = "nycrr-23-5";
        }
        // A section the catalogue does not hold keeps its place in the list with an empty key.
        // Callers test for that, so the pleaded section is still named from the record but no
        // authority is cited for it.
        if (!intelligence::authority_entry(key).is_object()) key.clear();
        out.emplace_back(f, key);
    }
    return out;
}

// Shared by the summary judgment outline and the carrier report. The sentences are fixed, and a
// missing fact becomes a gap inside its sentence, so the same four numbered paragraphs come out
// whatever the record holds.
void accident_facts(Writer& w) {
    w.numbered({T("On "), w.F("accident.date", "date of the accident"), T(", at "),
                w.F("accident.site", "the accident site"), T(", the plaintiff, "),
                w.F("party.plaintiff", "the plaintiff's name"), T(", was engaged in "),
                w.F("accident.task", "the task the plaintiff was performing"), T(".")});
    w.numbered({T("The equipment involved was "), w.F("accident.equipment", "the device in use"),
                T("; the reported mechanism was "),
                w.F("accident.mechanism", "how the accident happened"), T(".")});
    // "8" reads "8 feet"; a height the record gives in words ("Not applicable (same level)")
    // stands as it is.
    const auto* height = w.first("accident.height_feet");
    // True only for a value made of digits and dots, such as "8" or "12.5"; "8 ft" fails on its
    // space and letters. The emptiness test is needed because all_of is true for an empty range,
    // which would print " feet" after nothing.
    const bool in_feet =
        height && !height->value.empty() &&
        std::all_of(height->value.begin(), height->value.end(),
                    [](unsigned char ch) { return std::isdigit(ch) || ch == '.'; });
    w.numbered({T("Height of the fall: "), w.F(height, "the height of the fall"),
                T(in_feet ? " feet. Safety harness: " : ". Safety harness: "),
                w.F("accident.harness", "whether a harness was provided and used"), T(".")});
    w.numbered({T("The plaintiff's employer was "), w.F("accident.employer", "the employer"),
                T("; the owner was "), w.F("accident.owner", "the owner"),
                T("; the general contractor was "),
                w.F("accident.contractor", "the general contractor"), T(".")});
}

// Writes one paragraph per diagnosis, each with its own footnote, or a single paragraph with a gap
// when there are none. Surgery and work status are always written, with gaps where the record is
// silent.
void injury_facts(Writer& w, const Material& m) {
    const auto dx = m.all("injury.diagnosis");
    if (dx.empty()) {
        w.numbered({T("Diagnoses: "), G("the diagnoses in the medical records"), T(".")});
    }
    for (const auto* f : dx) w.numbered({T("Diagnosis recorded: "), w.F(f, ""), T(".")});
    w.numbered({T("Surgery: "), w.F("injury.surgery", "whether surgery was performed"), T(" on "),
                w.F("injury.surgery_date", "the surgery date"), T(".")});
    w.numbered({T("Work status: "), w.F("injury.work_status", "the plaintiff's work status"),
                T("; time lost: "), w.F("injury.time_lost_weeks", "weeks of lost time"),
                T(" weeks.")});
}

// Lists conflicts as bullets, keeping those whose key is in the set. An empty set means no filter,
// so a caller that wants a narrow list has to pass at least one key.
void conflicts_to_probe(Writer& w, const Material& m, const std::set<std::string>& keys) {
    bool any = false;
    for (const auto& c : m.conflicts()) {
        if (!keys.empty() && !keys.count(c.key)) continue;
        std::vector<Piece> pieces{T("The record differs: ")};
        // Sets the conflicting values side by side, each with its own footnote: values of 8 and 12
        // read "8 against 12". A conflict of three facts simply gains a second "against".
        for (std::size_t i = 0; i < c.facts.size(); ++i) {
            if (i) pieces.push_back(T(" against "));
            pieces.push_back(w.F(c.facts[i], ""));
        }
        pieces.push_back(T("."));
        w.bullet(std::move(pieces));
        any = true;
    }
    // States the absence in words, so a reader can tell a topic without conflicts from one that
    // was left out.
    if (!any) w.bullet({T("No conflict in the record on this topic.")});
}

// ---- the templates -------------------------------------------------------------------------

void incident_chronology(Writer& w, const Material& m) {
    w.title("INCIDENT CHRONOLOGY");
    w.body(
        {T("Entries run from the loss day to the latest treatment; each is cited to the "
           "record. Dates come from the documents as filed.")});
    // One line of the chronology, held back until the entries are sorted. The date is only the
    // sort key; the date the reader sees is among the pieces.
    struct Entry {
        std::string date;
        std::vector<Piece> pieces;
    };
    std::vector<Entry> entries;
    if (const auto* f = m.first("accident.date")) {
        entries.push_back({f->normalized,
                           {B(f->normalized), T(" — Accident on "), w.F(f, ""), T(": "),
                            w.F("accident.mechanism", "the mechanism of the accident"), T(".")}});
    } else {
        // The empty date sorts before any other string, so an accident with no known date still
        // opens the chronology, as a gap.
        entries.push_back({"", {G("the accident date"), T(" — Accident.")}});
    }
    // In order of preference. The loop over these keys is the outer one, so rank beats place in
    // the document: a surgery fact is picked over a treater fact that comes earlier in the same
    // document.
    static const std::vector<std::string> preferred = {
        "injury.surgery",    "injury.diagnosis", "injury.treater",     "injury.work_status",
        "coverage.response", "coverage.ground",  "deposition.witness", "claim.pleaded"};
    for (const auto& d : m.documents()) {
        // A document without a date cannot be placed in the sequence, so it gets no entry.
        if (d.document_date.empty()) continue;
        const auto facts = facts_of(m, d.id);
        const Fact* pick = nullptr;
        for (const auto& key : preferred) {
            for (const auto* f : facts) {
                if (f->key == key) {
                    pick = f;
                    break;
                }
            }
            if (pick) break;
        }
        // With no preferred key present, the document's first fact speaks for it. A document with
        // no facts at all is skipped on the next line, since there would be nothing to cite.
        if (!pick && !facts.empty()) pick = facts.front();
        if (!pick) continue;
        entries.push_back({d.document_date,
                           {B(d.document_date),
                            T(" — " + humanize(d.document_type) + " (Doc #" + std::to_string(d.id) +
                              "), " + key_label(pick->key) + ": "),
                            w.F(pick, ""), T(".")}});
    }
    if (const auto* f = m.first("injury.surgery_date")) {
        entries.push_back({f->normalized,
                           {B(f->normalized), T(" — Surgery on "), w.F(f, ""), T(": "),
                            w.F("injury.surgery", "the procedure"), T(".")}});
    }
    // Dates are compared as strings, which matches time order as long as they are written year
    // first, as in 2023-04-09. The stable sort keeps the order of insertion within one day:
    // accident, then documents, then surgery.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.date < b.date; });
    w.heading("Chronology");
    // Paragraphs are added only now, after the sort, so footnote numbers rise down the page
    // instead of following the order in which the entries were collected.
    for (auto& e : entries) w.numbered(std::move(e.pieces));
    w.heading("Open points");
    w.bullet({T("Latest treatment on file: "),
              w.F("injury.treater",
                  "the latest treating "
                  "provider"),
              T(".")});
    conflicts_to_probe(w, m, {"accident.date", "accident.height_feet", "accident.equipment"});
}

void site_file_request(Writer& w, const Material& m) {
    w.body({T("We are defending the claim arising from the accident of "),
            w.F("accident.date", "the accident date"), T(" at "),
            w.F("accident.site", "the site address"),
            T(". To prepare the defense we need the project's site file. Please send us the "
              "items below; for each we note what our file already holds.")});
    // Pairs the wording of a request with the lower-case words that find matching documents
    // already on file. Changing the words alters only the note on what is held, not the request.
    struct Item {
        const char* what;
        std::vector<const char*> words;
    };
    const std::vector<Item> items = {
        {"Daily logs and superintendent reports for the month of the accident",
         {"daily_log", "log"}},
        {"Job hazard analyses for the task", {"hazard", "jha"}},
        {"Toolbox talk sign-in sheets", {"toolbox"}},
        {"The site-specific safety plan", {"safety_plan", "site_safety"}},
        {"Subcontracts and purchase orders with every contractor on the floor",
         {"subcontract", "contract"}},
        {"Certificates of insurance received from subcontractors", {"certificate", "coi"}},
        {"Photographs and video of the area and the equipment", {"photo", "video", "image"}},
        {"OSHA correspondence, citations and inspection records", {"osha"}},
    };
    w.heading("Items requested");
    for (const auto& item : items) {
        // Every item is requested whether or not something is held; the search only decides the
        // note. One document can be named under several items when its type or filename matches
        // the words of each.
        const auto held = documents_like(m, item.words);
        std::string note;
        if (held.empty()) {
            note = " — our file holds none.";
        } else {
            note = " — our file already holds ";
            // Names at most three documents. With two held the note lists both and ends in a full
            // stop; with five it names the first three and ends in " and more."
            for (std::size_t i = 0; i < held.size() && i < 3; ++i) {
                if (i) note += ", ";
                note += doc_name(*held[i]);
            }
            note += held.size() > 3 ? " and more." : ".";
        }
        w.numbered({B(item.what), T(note)});
    }
    w.body({T("Please also tell us who directed the plaintiff's work that day; the record names "),
            w.F("accident.directed_by", "who directed the work"), T(".")});
    w.body(
        {T("Kindly send the materials within fourteen days. Please preserve all originals, "
           "including electronic records, until the matter is resolved.")});
}

void bill_of_particulars(Writer& w, const Material& m) {
    w.title("DEMAND FOR A VERIFIED BILL OF PARTICULARS");
    w.body({T("PLEASE TAKE NOTICE that the defendant demands that the plaintiff serve a verified "
              "bill of particulars within thirty days, pursuant to "),
            w.A("cplr-3043"), T(" "), G("also cite CPLR 3041 and 3042 if relied on"),
            T(", setting forth the following:")});
    const std::vector<std::string> items = {
        "The date and approximate time of day of the occurrence.",
        "Its approximate location, identifying the floor, area and structure.",
        "A general statement of the acts or omissions constituting the negligence claimed.",
        "Where notice of a condition is a prerequisite, whether actual or constructive notice is "
        "claimed, and when and to whom it was given.",
        "A statement of the injuries and a description of those claimed to be permanent.",
        "The length of time confined to bed and to house.",
        "The length of time incapacitated from employment, and the employer.",
        "The total amounts claimed as special damages for physicians, medical care, hospital "
        "expenses, nursing and loss of earnings, with the name and address of the employer.",
        "Each treating physician and hospital, with the dates of treatment.",
    };
    // The nine fixed demands come first and no heading follows them, so in draft_text the Labor
    // Law paragraph is number 10, the device paragraph 11 and the first Industrial Code section
    // 12.
    for (const auto& i : items) w.numbered({T(i)});
    w.numbered({T("Each section of the Labor Law claimed to have been violated, including "),
                w.A("lab-240-1"), T(" and "), w.A("lab-241-6"), T(".")});
    w.numbered({T("Each device under "), w.A("lab-240-1"),
                T(" claimed to have been absent, inadequate or improperly placed; the record "
                  "names "),
                w.F("accident.equipment", "the device involved"),
                T(". State how each device failed to give proper protection.")});
    // authorities_for calls the same function to extend this template's allowed keys. The two have
    // to agree, since a key offered here but absent from the allowed set would print as a gap.
    const auto sections = pleaded_sections(m);
    if (sections.empty()) {
        w.numbered({T("Each section of 12 NYCRR Part 23 relied on under Labor Law § 241(6), and "
                      "how it was violated "),
                    G("sections pleaded in the complaint"), T(".")});
    }
    for (const auto& [f, key] : sections) {
        std::vector<Piece> p{T("As to the Industrial Code section pleaded, "), w.F(f, "")};
        // The parentheses belong to the authority, so they are left out with it when the section
        // has no catalogue entry.
        if (!key.empty()) {
            p.push_back(T(" ("));
            p.push_back(w.A(key));
            p.push_back(T(")"));
        }
        p.push_back(
            T(": the specific subdivision claimed, the condition that violated it and "
              "where it was located."));
        w.numbered(std::move(p));
    }
    w.body(
        {T("PLEASE TAKE FURTHER NOTICE that upon failure to comply the defendant will move "
           "to preclude the plaintiff from offering evidence at trial of the items not "
           "particularized.")});
}

void discovery_notice(Writer& w, const Material& m) {
    w.title("NOTICE FOR DISCOVERY AND INSPECTION");
    w.body({T("PLEASE TAKE NOTICE that the plaintiff is required to produce the following for "
              "discovery, inspection and copying within twenty days "),
            G("cite CPLR 3120"), T(":")});
    w.numbered({T("All photographs, video and other images of the accident location, the "
                  "equipment involved ("),
                w.F("accident.equipment", "the equipment"), T(") and the plaintiff's injuries.")});
    w.numbered({T("All statements of any party or witness concerning the occurrence, including "
                  "any statement of "),
                w.F("accident.witness", "the witness named in the record"), T(".")});
    // One authorization paragraph per provider, so each name carries its own citation. Later
    // numbers shift with the count: with two providers these are paragraphs 3 and 4, and the
    // collateral source request is 5.
    const auto treaters = m.all("injury.treater");
    if (treaters.empty()) {
        w.numbered({T("Duly executed HIPAA-compliant authorizations for each medical provider "),
                    G("the treating providers"), T(".")});
    }
    for (const auto* f : treaters) {
        w.numbered({T("Duly executed HIPAA-compliant authorizations permitting the defendant to "
                      "obtain the records of, and to interview, "),
                    w.F(f, ""), T(".")});
    }
    w.numbered(
        {T("Authorizations for records of collateral sources, including no-fault, health "
           "insurance and disability carriers.")});
    w.numbered({T("Authorizations for employment and payroll records from "),
                w.F("accident.employer", "the employer"),
                T(" for three years before the accident to the present.")});
    w.numbered(
        {T("Authorizations for union records, including hiring hall, training and "
           "benefit fund records.")});
    w.numbered({T("Authorizations for the Workers' Compensation Board file and the compensation "
                  "carrier's file, with reference to "),
                w.A("wcl-11"), T(".")});
    w.numbered(
        {T("The plaintiff's social media postings, photographs and messages concerning "
           "the accident, the injuries and physical activities since the accident.")});
    w.numbered({T("The plaintiff is further required to appear for a physical examination under "),
                w.A("cplr-3121"), T(" at a date to be fixed.")});
}

void deposition_outline(Writer& w, const Material& m) {
    w.title("DEPOSITION OUTLINE — PLAINTIFF");
    // The facts listed for a topic serve twice: they are printed for confirmation, and their keys
    // select the conflicts shown under the same heading. A conflict on a key that no topic lists
    // does not appear in the outline.
    struct Topic {
        const char* title;
        std::vector<std::pair<const char*, const char*>> facts;  // key, what
    };
    const std::vector<Topic> topics = {
        {"Background and training", {{"accident.employer", "the employer"}}},
        {"Who directed the work", {{"accident.directed_by", "who directed the work"}}},
        {"The task and the device",
         {{"accident.task", "the task"}, {"accident.equipment", "the device"}}},
        {"Safety devices offered and used",
         {{"accident.harness", "harness use"}, {"accident.anchorage", "anchorage"}}},
        {"Mechanism of the accident",
         {{"accident.mechanism", "the mechanism"},
          {"accident.mechanism_testimony", "the plaintiff's account"},
          {"accident.height_feet", "the height"}}},
        {"Witnesses", {{"accident.witness", "witnesses"}}},
        {"Treatment",
         {{"injury.diagnosis", "diagnoses"},
          {"injury.surgery", "surgery"},
          {"injury.treater", "treating providers"}}},
        {"Work since the accident",
         {{"injury.work_status", "work status"}, {"injury.time_lost_weeks", "time lost"}}},
    };
    for (const auto& t : topics) {
        w.heading(t.title);
        w.body({B("Record facts to confirm")});
        // Collected afresh for each topic. A topic must list at least one fact, because
        // conflicts_to_probe reads an empty set as a request for every conflict.
        std::set<std::string> keys;
        for (const auto& [key, what] : t.facts) {
            keys.insert(key);
            w.bullet({T("Confirm: "), w.F(key, what), T(".")});
        }
        w.body({B("Conflicts to probe")});
        conflicts_to_probe(w, m, keys);
    }
}

// A numbered paragraph of the complaint: its number, its text and the fact that cites its
// opening words (null when no single passage holds them).
struct ComplaintParagraph {
    int number = 0;
    std::string text;
    std::optional<Fact> opening;
};

std::vector<ComplaintParagraph> complaint_paragraphs(const intelligence::SourceDocument& doc) {
    // Finds one to three digits followed by a dot and a space at the start of the text or of a
    // line. The second group is the number, and its position is used so that the newline matched
    // before it is left out.
    static const std::regex numbered(R"((^|\n)(\d{1,3})\. )");
    static const std::regex end_of_body(R"(\n(AS AND FOR|WHEREFORE|Dated:))");
    const auto& text = doc.text;
    std::vector<std::pair<std::size_t, int>> starts;  // byte offset of the number, the number
    for (auto it = std::sregex_iterator(text.begin(), text.end(), numbered);
         it != std::sregex_iterator(); ++it) {
        const auto at = static_cast<std::size_t>(it->position(2));
        const int n = std::stoi((*it)[2].str());
        // Numbered in order, so a date or an amount at a line start is not taken for one.
        if (n != static_cast<int>(starts.size()) + 1) continue;
        starts.emplace_back(at, n);
    }
    std::vector<ComplaintParagraph> out;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const auto from = starts[i].first;
        // A paragraph runs to the next accepted number, or to the end of the text for the last
        // one.
        auto to = i + 1 < starts.size() ? starts[i + 1].first : text.size();
        std::smatch end;
        // Held in a named string because the match results keep iterators into it, so it must live
        // until the position is read. That position is relative to this copy, which is why from is
        // added back below.
        const std::string rest = text.substr(from, to - from);
        // Cuts off a heading, closing demand or date line that follows the paragraph, so its words
        // do not influence how the paragraph is answered. The match starts at the newline, which
        // is dropped as well.
        if (std::regex_search(rest, end, end_of_body)) {
            to = from + static_cast<std::size_t>(end.position(0));
        }
        ComplaintParagraph p;
        p.number = starts[i].second;
        p.text = text.substr(from, to - from);
        // The opening words: the first line, cut at a space within 110 bytes.
        auto line_end = text.find('\n', from);
        // Keeps the opening words inside the paragraph when its last line has no newline, or when
        // the paragraph was cut short of the next one.
        if (line_end == std::string::npos || line_end > to) line_end = to;
        if (line_end - from > 110) {
            // Looks backwards for the last space at or before the limit. For a paragraph at byte
            // 1000 whose first line ends at 1200, the search starts at 1110, and a space at 1104
            // makes the opening end there, so no word is split.
            const auto space = text.rfind(' ', from + 110);
            line_end = space != std::string::npos && space > from ? space : from + 110;
        }
        p.opening = intelligence::locate(doc, from, line_end);
        out.push_back(std::move(p));
    }
    return out;
}

// Chooses a form of response for each paragraph by the words in it. The tests run from most to
// least specific and the first match decides, so their order is part of the result.
void answer_paragraphs(Writer& w, const intelligence::SourceDocument& complaint) {
    const auto paragraphs = complaint_paragraphs(complaint);
    // True when any of the words occurs in the text. The text is lowered and the words are not, so
    // they must be lower case; stems such as "violat" cover both "violated" and "violation".
    const auto has = [](const std::string& text, std::initializer_list<const char*> words) {
        const auto l = lower(text);
        for (const char* word : words) {
            if (l.find(word) != std::string::npos) return true;
        }
        return false;
    };
    for (const auto& p : paragraphs) {
        const auto n = std::to_string(p.number);
        Piece cite = T("");
        // The pointer leads into the local paragraphs vector, which outlives the calls below that
        // copy the citation. Without an opening the piece stays empty and adds neither words nor a
        // footnote.
        if (p.opening) cite = w.F(&*p.opening, "");
        cite.text.clear();  // the footnote carries the paragraph's words
        // Tested first because a paragraph that repeats earlier ones may also contain words from
        // the later lists, and it calls for the earlier responses again rather than a denial.
        if (has(p.text, {"repeats", "realleges"})) {
            w.numbered({T("As to paragraph " + n +
                          ", repeats each response above as if set "
                          "forth here in full."),
                        cite});
        } else if (has(p.text, {"negligen", "failed", "failure", "nondelegable", "proximate",
                                "violat", "careless", "duty", "by reason of"})) {
            // Allegations of fault are denied outright. This branch comes before the one on the
            // defendant's role, so "the defendant owned the site and failed to guard it" is denied
            // because of "failed".
            w.numbered({T("Denies each and every allegation of paragraph " + n + "."), cite});
        } else if (has(p.text, {"defendant"}) &&
                   has(p.text, {"owner", "owned", "general contractor", "construction manager",
                                "contracted", "managed", "controlled"})) {
            // A paragraph on the defendant's role may be one the client can confirm. The response
            // remains a denial of knowledge, with a gap that puts the question of admitting it to
            // the attorney.
            w.numbered({T("Denies knowledge or information sufficient to form a belief as to the "
                          "allegations of paragraph " +
                          n + " "),
                        G("admit if the client confirms — an admission is flagged, never made"),
                        T("."), cite});
        } else {
            w.numbered({T("Denies knowledge or information sufficient to form a belief as to the "
                          "allegations of paragraph " +
                          n + "."),
                        cite});
        }
    }
}

void verified_answer(Writer& w, const Material& m, const DraftContext& ctx) {
    w.title("VERIFIED ANSWER");
    w.body({T("The defendant, by its attorneys, "), T(ctx.firm_name.empty() ? "" : ctx.firm_name),
            T(ctx.firm_name.empty() ? "" : ", "),
            T("answering the verified complaint, alleges upon information and belief:")});
    w.heading("Responses to the complaint");
    w.body({T("Each denial of knowledge or information below is made in the form the rules "
              "allow "),
            G("cite CPLR 3018(a)"), T("; nothing is admitted.")});
    // A complaint in which no numbered paragraph is recognised is handled like a missing one.
    // Without this test, answer_paragraphs would write nothing and the section would have no
    // responses.
    if (ctx.complaint && !complaint_paragraphs(*ctx.complaint).empty()) {
        answer_paragraphs(w, *ctx.complaint);
    } else {
        w.numbered({T("Denies knowledge or information sufficient to form a belief as to the "
                      "allegations of the paragraphs describing the plaintiff and the occurrence "),
                    G("the complaint's paragraph numbers — no complaint is on file"), T(".")});
    }
    const auto claims = m.all("claim.pleaded");
    if (claims.empty()) {
        w.numbered({T("Denies each allegation of each cause of action "),
                    G("the causes of action pleaded"), T(".")});
    }
    // Adds a denial for each cause of action on top of the answers by paragraph, each citing the
    // place where the claim is pleaded.
    for (const auto* f : claims) {
        w.numbered({T("Denies each and every allegation of the cause of action pleaded as "),
                    w.F(f, ""), T(", and each paragraph repeated and realleged in it.")});
    }
    w.numbered({T("Admissions: "), G("any paragraph to admit — none is admitted in this draft")});
    // Headings restart the count in draft_text, so the five defenses below are paragraphs 1 to 5
    // and their number agrees with the ordinal in their bold opening.
    w.heading("Affirmative defenses");
    w.numbered({B("First: culpable conduct. "),
                T("Any damages were caused in whole or in part by the plaintiff's own culpable "
                  "conduct, which diminishes recovery proportionally "),
                G("cite CPLR 1411"), T(".")});
    w.numbered({B("Second: sole proximate cause. "),
                T("The plaintiff's own acts were the sole proximate cause of the accident ("),
                w.A("blake-2003"), T("; "), w.A("cahill-2004"),
                T("). The record states the harness position as "),
                w.F("accident.harness", "harness availability and use"), T(".")});
    w.numbered({B("Third: limitation of liability. "),
                T("The defendant's liability, if any, is limited under CPLR Article 16 "),
                G("confirm the Article 16 exceptions do not apply"), T(".")});
    w.numbered({B("Fourth: collateral source. "),
                T("Any award is to be reduced by collateral source payments "), G("cite CPLR 4545"),
                T(".")});
    w.numbered({B("Fifth: exclusivity. "),
                T("To the extent the plaintiff's employer is sued, the claim is barred by "),
                w.A("wcl-11"), T(" absent a grave injury.")});
    // A limitations defense only when the dates show the action came late.
    const auto filed = detail(ctx.details, "filing_date");
    // Needs both dates. The length test admits only a full date such as 2020-03-15, because the
    // next step splits it by position.
    if (const auto* acc = m.first("accident.date");
        acc && !filed.empty() && acc->normalized.size() == 10) {
        // Adds three to the year and keeps the month and day: "2020-03-15" gives "2023-03-15". The
        // first four characters have to be digits, since std::stoi throws when it finds no number.
        const auto deadline =
            std::to_string(std::stoi(acc->normalized.substr(0, 4)) + 3) + acc->normalized.substr(4);
        // A string comparison, right while both dates are written year, month, day with leading
        // zeros. Filing on 2023-03-15 against that deadline adds no defense; filing on 2023-03-16
        // does.
        if (filed > deadline) {
            w.numbered({B("Sixth: statute of limitations. "),
                        T("The action was commenced more than three years after the accident of "),
                        w.F(acc, ""), T(" "), G("cite CPLR 214 and the filing date"), T(".")});
        }
    }
    w.heading("Cross-claims");
    const auto subs = documents_like(m, {"subcontract"});
    w.numbered({B("Contribution. "),
                T("If the plaintiff recovers, the defendant is entitled to contribution from "
                  "the co-defendants and the plaintiff's employer, "),
                w.F("accident.employer", "the employer"), T(", in proportion to their fault.")});
    if (subs.empty()) {
        w.numbered({B("Contractual indemnity. "),
                    T("The defendant is entitled to full contractual defense and indemnity "),
                    G("the subcontract and its indemnity clause — none is on file"), T(".")});
    } else {
        // Relies on the first matching subcontract and its first fact. If that document has no
        // facts, the null pointer turns into a gap, so the paragraph still names the document and
        // asks for the clause.
        const auto facts = facts_of(m, subs.front()->id);
        w.numbered({B("Contractual indemnity. "),
                    T("Under the subcontract, " + doc_name(*subs.front()) +
                      ", the defendant is entitled to full contractual defense and indemnity; "
                      "the record shows "),
                    w.F(facts.empty() ? nullptr : facts.front(), "the indemnity clause"), T(".")});
    }
    w.body(
        {T("WHEREFORE the defendant demands judgment dismissing the complaint, with costs, or "
           "apportioning liability as the proof shows.")});
    w.heading("Verification");
    w.body({T("The undersigned attorney affirms that the foregoing answer is true to the "
              "undersigned's knowledge, except as to matters stated on information and belief, "
              "and as to those matters believes it to be true; the grounds of belief are the "
              "records in the file. This verification is made by counsel because the defendant "
              "is not in the county where counsel has an office "),
            G("confirm the basis for an attorney's verification"), T(".")});
}

void sj_outline(Writer& w, const Material& m) {
    w.title("SUMMARY JUDGMENT OUTLINE — LABOR LAW §240(1)");
    // The flags read from the case decide which optional paragraphs appear. The statement of
    // facts, the elements and the sole proximate cause defense are written in any case.
    const auto shape = intelligence::shape_of(m);
    w.body({T("Motion under "), w.A("cplr-3212"), T(" on the claim under "), w.A("lab-240-1"),
            T(".")});
    w.heading("Statement of material facts");
    w.body({G("confirm the format under 22 NYCRR 202.8-g")});
    accident_facts(w);
    w.heading("Elements");
    w.numbered({T("A statutory violation: the failure to furnish a device giving proper "
                  "protection against an elevation-related risk ("),
                w.A("ross-1993"), T(").")});
    w.numbered({T("Proximate cause: the violation caused the injury ("), w.A("blake-2003"),
                T("); the harm must flow directly from the force of gravity ("), w.A("runner-2009"),
                T(").")});
    w.heading("Defenses");
    // This defense and the next are independent: a case may get both, one or neither. In
    // draft_text the paragraphs after them are numbered accordingly.
    if (shape.same_level) {
        w.numbered({T("The accident was a same-level event, not an elevation-related risk the "
                      "statute covers ("),
                    w.A("ross-1993"), T(").")});
    }
    if (shape.falling_object) {
        w.numbered({T("A falling object must have been hoisted or secured, or required securing "
                      "("),
                    w.A("narducci-2001"), T(").")});
    }
    w.numbered({T("Sole proximate cause or recalcitrant worker: adequate devices were available "
                  "and the plaintiff chose not to use them ("),
                w.A("cahill-2004"), T("); the record on the harness: "),
                w.F("accident.harness", "harness availability and use"), T(".")});
    w.heading("Triable issues the analysis found");
    // The empty set asks for all conflicts in the record, unlike the deposition outline, which
    // narrows them by topic.
    conflicts_to_probe(w, m, {});
    if (shape.height_disputed) {
        w.bullet({T("The height of the fall is disputed: "),
                  w.F("accident.height_feet", "the height"), T(".")});
    }
    if (shape.device_disputed) {
        w.bullet({T("The device in use is disputed: "), w.F("accident.equipment", "the device"),
                  T(".")});
    }
}

void tender(Writer& w, const Material& m) {
    // The client's name comes from the case record, not from a fact, so it is printed without a
    // footnote.
    const auto& client = m.record().operating_entity;
    w.body({T("We represent "),
            client.empty() ? G("our client, the additional insured") : T(client),
            T(" in the action referenced above. On behalf of our client we tender its defense "
              "and indemnity, as an additional insured, under the policy issued by your company "
              "to the subcontractor, "),
            w.F("coverage.sub_insured", "the subcontractor"), T(".")});
    w.heading("The accident");
    w.body({T("On "), w.F("accident.date", "the accident date"),
            T(" the plaintiff, an employee "
              "of the subcontractor, was "),
            w.F("accident.task", "performing the subcontract work"), T(" when "),
            w.F("accident.mechanism", "the accident happened"), T(".")});
    w.heading("The subcontract and the certificate");
    const auto subs = documents_like(m, {"subcontract"});
    // The gap is written only when no document matches. Otherwise the first match is used and each
    // of its facts becomes a cited bullet; the certificate below is handled in the same way.
    if (subs.empty()) {
        w.body({G("the subcontract's insurance and indemnity clauses — none is on file")});
    } else {
        for (const auto* f : facts_of(m, subs.front()->id)) {
            w.bullet({T("Subcontract, " + doc_name(*subs.front()) + ": "), w.F(f, ""), T(".")});
        }
    }
    const auto certs = documents_like(m, {"certificate"});
    if (certs.empty()) {
        w.body({G("the certificate of insurance naming our client — none is on file")});
    } else {
        for (const auto* f : facts_of(m, certs.front()->id)) {
            w.bullet({T("Certificate, " + doc_name(*certs.front()) + ": "), w.F(f, ""), T(".")});
        }
    }
    w.body({T("Policy: "), w.F("coverage.policy_number", "the subcontractor's policy number"),
            T("; per-occurrence limit "),
            w.F("coverage.per_occurrence_limit", "the per-occurrence limit"), T(".")});
    w.heading("Our request");
    w.body({T("Please acknowledge this tender and state your written position on defense and "
              "indemnity. We note that a disclaimer or denial of coverage must be given in "
              "writing as soon as reasonably possible ("),
            w.A("ins-3420-d-2"), T(").")});
}

void carrier_report(Writer& w, const Material& m) {
    const auto shape = intelligence::shape_of(m);
    w.heading("Facts");
    accident_facts(w);
    w.heading("Exposure by section");
    // The elevation flag selects between two fixed assessments. The text is a template's wording
    // and not a computed figure, so it carries no citation of its own.
    w.numbered({w.A("lab-240-1"), T(": "),
                T(shape.elevation ? "an elevation-related risk is shown; exposure is "
                                    "significant unless a sole-proximate-cause defense holds."
                                  : "no elevation differential is shown on this record; the "
                                    "claim is open to dismissal.")});
    w.numbered({w.A("lab-241-6"), T(": depends on the Industrial Code sections pleaded "),
                G("review the sections pleaded for specificity"), T(".")});
    w.numbered({w.A("lab-200"), T(": turns on supervision and control; the record names "),
                w.F("accident.directed_by", "who directed the work"), T(".")});
    w.heading("Injuries");
    injury_facts(w, m);
    w.heading("Coverage");
    w.body({T("Primary carrier: "), w.F("coverage.carrier", "the primary carrier"), T("; policy "),
            w.F("coverage.policy_number", "the policy number"), T("; per-occurrence limit "),
            w.F("coverage.per_occurrence_limit", "the per-occurrence limit"), T(".")});
    w.heading("Tender");
    w.body({T("Tender to the subcontractor's carrier, "),
            w.F("coverage.sub_carrier", "the subcontractor's carrier"), T(", on "),
            w.F("coverage.tender_date", "the tender date"), T("; response: "),
            w.F("coverage.response", "the carrier's response"), T(".")});
    w.heading("Plan");
    w.bullet(
        {T("Serve the demand for a verified bill of particulars and the notice for "
           "discovery and inspection.")});
    w.bullet({T("Obtain the site file from the insured and depose the plaintiff.")});
    w.bullet({T("Evaluate a motion under "), w.A("cplr-3212"), T(" after depositions.")});
    // Always left to the attorney: no fact is looked up for it, so the gap appears in every
    // report.
    w.bullet({T("Reserve: "), G("the recommended reserve")});
}

}  // namespace

// Gives the catalogue keys a template may cite. The table has to match the A calls in the template
// functions: a key used there but missing here is absent from the result, and a writer given this
// set prints a gap in its place.
std::set<std::string> authorities_for(const Template& t, const Material& m) {
    static const std::map<std::string, std::vector<std::string>> wanted = {
        {"incident_chronology", {}},
        {"site_file_request", {}},
        {"bill_of_particulars_demand", {"cplr-3043", "lab-240-1", "lab-241-6"}},
        {"discovery_inspection_notice", {"wcl-11", "cplr-3121"}},
        {"plaintiff_deposition_outline", {}},
        {"verified_answer", {"blake-2003", "cahill-2004", "wcl-11"}},
        {"sj_outline_240_1",
         {"cplr-3212", "lab-240-1", "ross-1993", "blake-2003", "runner-2009", "narducci-2001",
          "cahill-2004"}},
        {"additional_insured_tender", {"ins-3420-d-2"}},
        {"initial_carrier_report", {"lab-240-1", "lab-241-6", "lab-200", "cplr-3212"}},
    };
    std::set<std::string> out;
    // An id that is not in the table yields an empty set, the same as a template listed without
    // authorities.
    const auto it = wanted.find(t.id);
    if (it != wanted.end()) out.insert(it->second.begin(), it->second.end());
    if (t.id == "bill_of_particulars_demand") {
        // The sections depend on the case, so they cannot stand in the fixed table. Sections
        // without a catalogue entry arrive with an empty key and are skipped.
        for (const auto& [f, key] : pleaded_sections(m)) {
            if (!key.empty()) out.insert(key);
        }
    }
    for (auto k = out.begin(); k != out.end();) {
        // Drops keys the catalogue does not hold. erase returns the iterator after the removed
        // element, so the loop has no increment of its own; advancing an erased iterator would be
        // undefined.
        k = intelligence::authority_entry(*k).is_object() ? std::next(k) : out.erase(k);
    }
    return out;
}

// Writes "2024-03-05" as "March 5, 2024". Text in any other shape is returned unchanged, so an
// empty date stays empty.
std::string long_date(const std::string& ymd) {
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    if (ymd.size() != 10 || ymd[4] != '-' || ymd[7] != '-') return ymd;
    // atoi gives 0 for text that is not a number, which the range test on the lines below rejects.
    // The same test keeps the index into months between 0 and 11.
    const int month = std::atoi(ymd.substr(5, 2).c_str());
    const int day = std::atoi(ymd.substr(8, 2).c_str());
    if (month < 1 || month > 12 || day < 1 || day > 31) return ymd;
    return std::string(months[month - 1]) + " " + std::to_string(day) + ", " + ymd.substr(0, 4);
}

// The one place that defines the marker. Header fields, the signature and draft_text call it
// directly, while gaps in the body reach it through Writer::add, so a search for the opening words
// finds them all.
std::string gap_text(const std::string& what) {
    return "[ATTORNEY TO CONFIRM: " + what + "]";
}

// Builds the whole draft from its arguments. The letter fields are filled whatever the form, and
// the renderer decides whether to show them. An id that matches no template still yields a title,
// header and signature, with an empty body.
Draft draft_locally(const Template& t, const Material& m, const DraftContext& ctx) {
    Draft d;
    d.title = t.title;
    d.form = t.form;
    const auto& r = m.record();
    d.caption.court = r.court;
    d.caption.county = r.county;
    d.caption.index_number = r.index_number;
    d.caption.caption = r.caption;
    d.date = ctx.date;
    d.letter.firm = ctx.firm_name;
    d.letter.date = long_date(ctx.date);
    if (t.id == "additional_insured_tender") {
        const auto* carrier = m.first("coverage.sub_carrier");
        // The carrier's name is used as a bare value here: footnotes are made only for body
        // paragraphs, so the addressee has no citation.
        d.letter.addressee = {carrier ? carrier->value : gap_text("the subcontractor's carrier"),
                              "Claims Department"};
    } else if (t.id == "initial_carrier_report") {
        const auto* carrier = m.first("coverage.carrier");
        d.letter.addressee = {carrier ? carrier->value : gap_text("the carrier"),
                              "Attention: Claims Professional"};
    } else {
        d.letter.addressee = {
            r.operating_entity.empty() ? gap_text("the client") : r.operating_entity,
            "Attention: Risk Management"};
    }
    // The claim number is a gap in every draft, as nothing is looked up for it. The other two
    // lines become gaps only when the record's field is empty.
    d.letter.re = {
        r.caption.empty() ? gap_text("the caption") : r.caption,
        "Index No. " + (r.index_number.empty() ? gap_text("index number") : r.index_number),
        "Claim No. " + gap_text("the claim number")};
    // The first three lines are always present, with gaps for a missing name or firm. The e-mail
    // address is optional: when there is none, no line and no gap is added.
    d.signature = {ctx.lead_name.empty() ? gap_text("the lead attorney") : ctx.lead_name,
                   ctx.firm_name.empty() ? gap_text("the firm") : ctx.firm_name,
                   "Attorneys for the defendant"};
    if (!ctx.lead_email.empty()) d.signature.push_back(ctx.lead_email);

    // The writer works on d directly, so the template functions return nothing and their
    // paragraphs, footnotes and authorities are already in place when d is returned.
    Writer w(m, d, ctx.authorities);
    if (t.id == "incident_chronology") {
        incident_chronology(w, m);
    } else if (t.id == "site_file_request") {
        site_file_request(w, m);
    } else if (t.id == "bill_of_particulars_demand") {
        bill_of_particulars(w, m);
    } else if (t.id == "discovery_inspection_notice") {
        discovery_notice(w, m);
    } else if (t.id == "plaintiff_deposition_outline") {
        deposition_outline(w, m);
    } else if (t.id == "verified_answer") {
        verified_answer(w, m, ctx);
    } else if (t.id == "sj_outline_240_1") {
        sj_outline(w, m);
    } else if (t.id == "additional_insured_tender") {
        tender(w, m);
    } else if (t.id == "initial_carrier_report") {
        carrier_report(w, m);
    }
    return d;
}

// Renders the draft as plain text in page order: header by form, title, body, signature, then the
// footnotes. A form that is neither a court paper nor a letter starts at the title.
std::string draft_text(const Draft& d) {
    std::string out;
    if (d.form == Form::CourtPaper) {
        const auto& c = d.caption;
        out += "SUPREME COURT OF THE STATE OF NEW YORK\n";
        out += "COUNTY OF " + (c.county.empty() ? gap_text("county") : upper(c.county)) + "\n";
        out += (c.caption.empty() ? gap_text("caption") : c.caption) + "\n";
        out += "Index No. " + (c.index_number.empty() ? gap_text("index number") : c.index_number) +
               "\n\n";
    } else if (d.form == Form::Letter) {
        out += d.letter.firm + "\n" + d.letter.date + "\n\n";
        for (const auto& l : d.letter.addressee) out += l + "\n";
        out += "\nRe: ";
        for (std::size_t i = 0; i < d.letter.re.size(); ++i) {
            // The first line follows "Re: " and the later ones are indented by four spaces to line
            // up beneath it.
            out += (i ? "    " : "") + d.letter.re[i] + "\n";
        }
        out += "\n";
    }
    // Templates that write their own title paragraph must not get a second one. The letters and
    // the carrier report write none, so the draft's title is printed for them here.
    const bool titled = std::any_of(d.body.begin(), d.body.end(),
                                    [](const Paragraph& p) { return p.style == Style::Title; });
    if (!titled) out += d.title + "\n\n";
    int number = 0;
    for (const auto& p : d.body) {
        std::string line;
        // Numbers are not stored in the draft; they are counted while rendering. Body and bullet
        // paragraphs in between leave the count alone, so numbering continues across them.
        if (p.style == Style::Numbered) line = std::to_string(++number) + ". ";
        if (p.style == Style::Bullet) line = "• ";
        // A heading or title sets the count back to zero, so the next numbered paragraph is 1
        // again.
        if (p.style == Style::Heading || p.style == Style::Title) number = 0;
        for (const auto& s : p.spans) {
            line += s.text;
            // Zero means the span has no footnote. A span with empty text can still have one, and
            // then only the mark is printed.
            if (s.footnote) line += "[" + std::to_string(s.footnote) + "]";
        }
        out += line + "\n";
        if (p.style == Style::Heading || p.style == Style::Title) out += "\n";
    }
    out += "\n";
    for (const auto& l : d.signature) out += l + "\n";
    if (!d.footnotes.empty()) {
        out += "\n";
        for (std::size_t i = 0; i < d.footnotes.size(); ++i) {
            // Position i is printed as i + 1, the number Writer::add gave that citation, so the
            // marks in the text and this list agree as long as the footnotes are not reordered.
            out += "[" + std::to_string(i + 1) + "] " + d.footnotes[i].source + ": “" +
                   d.footnotes[i].quote + "”\n";
        }
    }
    return out;
}

// Returns the draft's sources as JSON without its text. The citations keep footnote order, so the
// entry at index 0 belongs to footnote 1, and the authorities keep the order of first citation.
json::object draft_record(const Draft& d) {
    json::array cites;
    for (const auto& c : d.footnotes) {
        cites.push_back(json::object{{"document_id", c.document_id},
                                     {"page", c.page},
                                     {"char_start", c.char_start},
                                     {"char_end", c.char_end},
                                     {"source", c.source},
                                     {"quote", c.quote}});
    }
    json::array keys;
    for (const auto& k : d.authorities) keys.emplace_back(k);
    return {{"citations", std::move(cites)}, {"authorities", std::move(keys)}};
}

}  // namespace merid::server::workflows
