/*
 * Turns a question into an intent, an ordered list of subjects, a scope and the words that narrow
 * a list, using fixed word tables. classify() splits the text with words_of_text(), matches the
 * cue table against it through same_stem(), and lets narrower subjects push out broader ones. It
 * then reads the intent from the opening words, the scope from the intent, and the qualifiers from
 * the words left over. That order matters, since each step uses results of the earlier ones. The
 * tables are built on first use and don't change afterwards.
 */
#include "chat/question.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace merid::server::chat {

namespace {

// Words that share a stem but not a meaning in this practice: a word of one group is never a
// form of a word of another group of the same row.
struct FalseFriends {
    std::vector<std::vector<std::string_view>> groups;
};

const std::vector<FalseFriends>& false_friends() {
    static const std::vector<FalseFriends> rows = {
        {{{"tender", "tenders", "tendered", "tendering"},
          {"tenderness", "tenderly", "tendon", "tendons"}}},
        {{{"employer", "employers"},
          {"employment", "employee", "employees", "employ", "employing"},
          {"employed"}}},
        {{{"claim", "claims", "claimed"}, {"claimant", "claimants"}}},
        {{{"policy", "policies"}, {"police", "policed"}}},
        {{{"court", "courts"}, {"courtesy", "courtyard"}}},
        {{{"part", "parts"}, {"particulars", "particular", "partial", "partially", "party"}}},
        {{{"site", "sites"}, {"cited", "cite"}}},
        {{{"fall", "falls", "fallen", "falling"}, {"fallow"}}},
        {{{"date", "dates", "dated"}, {"data"}}},
    };
    return rows;
}

// Returns the index of the group holding `w` exactly, or -1 when the row doesn't know the word; a
// word outside the row therefore never causes a veto.
int group_of(const FalseFriends& row, std::string_view w) {
    for (std::size_t g = 0; g < row.groups.size(); ++g) {
        for (auto x : row.groups[g]) {
            if (x == w) return static_cast<int>(g);
        }
    }
    return -1;
}

// "ladders" → "ladder", "injuries" → "injury"; short words and "-ss" words stay.
std::string singular(std::string w) {
    if (w.size() > 4 && w.compare(w.size() - 3, 3, "ies") == 0)
        return w.substr(0, w.size() - 3) + "y";
    // A "u" before the "s" also keeps it, so "status" stays whole.
    if (w.size() > 3 && w.back() == 's' && w[w.size() - 2] != 's' && w[w.size() - 2] != 'u') {
        w.pop_back();
    }
    return w;
}

// A subject and the words or phrases that name it.
struct Cue {
    Subject subject;
    std::vector<std::string_view> phrase;  // consecutive words
};

// The cue table, one entry per phrase, so a subject has several. Its order counts: when two
// subjects match at the same word, classify() lists the one added here first. The views point at
// string literals and stay valid for the whole run.
const std::vector<Cue>& cues() {
    static const std::vector<Cue> list = [] {
        std::vector<Cue> out;
        const auto add = [&](Subject s, std::initializer_list<std::string_view> phrases) {
            for (auto p : phrases) {
                Cue c{s, {}};
                std::size_t i = 0;
                // Splits at single spaces: "how far" becomes {"how", "far"}, to be matched against
                // consecutive words.
                while (i < p.size()) {
                    auto j = p.find(' ', i);
                    if (j == std::string_view::npos) j = p.size();
                    c.phrase.push_back(p.substr(i, j - i));
                    i = j + 1;
                }
                out.push_back(std::move(c));
            }
        };
        add(Subject::VerifyFirst, {"verify", "double check", "check first", "confirm first"});
        add(Subject::Posture, {"posture", "status", "stand", "stage", "procedural"});
        add(Subject::Tender, {"tender", "additional insured", "indemnification"});
        add(Subject::Disclaimer, {"disclaimer", "disclaim", "disclaimed", "reservation"});
        add(Subject::Coverage,
            {"coverage", "policy", "limits", "insurance", "insurer", "carrier", "cgl", "insured"});
        add(Subject::Judge, {"judge", "justice", "ias part", "assigned to"});
        add(Subject::CourtDates, {"court date", "next date", "appearance", "conference", "hearing",
                                  "trial", "calendar", "adjourned", "return date", "court"});
        add(Subject::Height, {"how far", "how high", "height", "feet", "foot", "distance"});
        add(Subject::Device, {"ladder", "scaffold", "scaffolding", "device", "equipment", "hoist",
                              "harness", "lift", "safety device"});
        add(Subject::Employer, {"employer", "employed", "works for", "worked for", "working for"});
        add(Subject::LaborLaw,
            {"240", "241", "labor law", "scaffold law", "nycrr", "industrial code", "statutory"});
        add(Subject::Treatment, {"surgery", "surgical", "treatment", "treated", "treating",
                                 "doctor", "physician", "operation", "operated"});
        add(Subject::Injuries, {"injury", "injured", "hurt", "diagnosis", "diagnosed"});
        add(Subject::Witnesses, {"witness", "eyewitness", "saw"});
        add(Subject::Parties, {"plaintiff", "defendant", "parties", "party", "counsel", "attorney",
                               "lawyer", "represents", "representing"});
        add(Subject::Accident,
            {"accident", "happen", "incident", "fall", "fell", "occur", "occurred"});
        return out;
    }();
    return list;
}

// A cue word matches a question word; numbers match a word holding them ("§240" and "240").
bool cue_word_matches(std::string_view word, std::string_view cue) {
    // "§240" is a single word to words_of_text(), so a prefix test would miss the number;
    // searching inside the word finds it.
    if (!cue.empty() && std::isdigit(static_cast<unsigned char>(cue.front()))) {
        return word.find(cue) != std::string_view::npos;
    }
    return same_stem(word, cue);
}

// Words that frame a question without narrowing what it asks for.
const std::set<std::string>& framing_words() {
    // Matched exactly, form by form, so a new verb needs its inflections listed too. These words
    // only stay out of the qualifiers; cues and intent still see them.
    static const std::set<std::string> words = {
        "a",         "about",     "across", "all",      "an",       "and",     "any",
        "are",       "case",      "cases",  "claim",    "claims",   "did",     "do",
        "does",      "every",     "file",   "files",    "for",      "from",    "give",
        "had",       "has",       "have",   "how",      "in",       "involve", "involved",
        "involving", "is",        "labor",  "law",      "list",     "matter",  "matters",
        "me",        "my",        "of",     "off",      "on",       "or",      "our",
        "pleaded",   "plead",     "pleads", "pleading", "alleges",  "allege",  "involves",
        "pled",      "portfolio", "please", "section",  "show",     "that",    "the",
        "there",     "their",     "them",   "these",    "they",     "this",    "to",
        "us",        "was",       "we",     "were",     "what",     "where",   "which",
        "who",       "whose",     "with",   "alleged",  "alleging", "under",   "plaintiff",
        "by",        "at",        "it",     "its",      "his",      "her",     "he",
        "she",       "be",        "been",   "being",    "asserted", "assert",  "asserting",
        "raise",     "raised",    "i",      "so",       "far",      "many",    "much",
        "count",     "number"};
    return words;
}

}  // namespace

bool Question::asks(Subject s) const {
    return std::find(subjects.begin(), subjects.end(), s) != subjects.end();
}

std::vector<std::string> words_of_text(std::string_view text) {
    std::vector<std::string> out;
    std::string w;
    const auto flush = [&] {
        // One letter is no word ("s" of "employer's"), a digit is.
        if (w.size() > 1 || (w.size() == 1 && std::isdigit(static_cast<unsigned char>(w[0])))) {
            out.push_back(w);
        }
        w.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        // Without this test the three bytes would count as letters, since all are 0x80 or above,
        // and glue the possessive "s" to its word. `i += 2` and the loop's own step pass all
        // three.
        if (text.compare(i, 3, "\xE2\x80\x99") == 0) {  // a typographic apostrophe
            flush();
            i += 2;
        } else if (std::isalnum(ch) || ch >= 0x80) {
            w += static_cast<char>(std::tolower(ch));
        } else {
            flush();
        }
    }
    flush();
    return out;
}

// Not symmetric: `term` sets the stem that `word` must begin with. "falling" is a form of "fall",
// but "fall" is no form of "falling", whose stem is "falli".
bool same_stem(std::string_view word, std::string_view term) {
    if (word == term) return true;
    // Terms of six letters or more lose their last two, so "injury" becomes "inju" and takes in
    // "injuries"; a shorter term must lead the word whole, as cutting it would leave too little to
    // tell words apart.
    const std::size_t stem = term.size() > 5 ? term.size() - 2 : term.size();
    if (word.size() < stem || word.compare(0, stem, term, 0, stem) != 0) return false;
    for (const auto& row : false_friends()) {
        // Example: "employment" begins with "employ", the stem of "employer", but the two sit in
        // groups 1 and 0 of their row, so the match is refused.
        const int a = group_of(row, word), b = group_of(row, term);
        if (a >= 0 && b >= 0 && a != b) return false;
    }
    return true;
}

// Example: "Which cases involve falls from ladders?" finds Accident at word 3 and Device at word 5
// (counting from 0), drops Accident, reads List from "which" together with "cases", so the scope
// is Portfolio, and keeps "fall" and "ladder" as qualifiers. An empty question yields the defaults
// of Question.
Question classify(const std::string& question) {
    Question q;
    const auto words = words_of_text(question);
    const auto has = [&](std::string_view w) {
        return std::find(words.begin(), words.end(), w) != words.end();
    };
    // The question opens with the phrase: the first clause decides the kind of answer.
    const auto starts = [&](std::initializer_list<std::string_view> seq) {
        std::size_t k = 0;
        for (auto w : seq) {
            if (k >= words.size() || words[k] != w) return false;
            ++k;
        }
        return true;
    };

    // Subjects, by where the question first names them.
    std::vector<std::pair<std::size_t, Subject>> found;
    // Runs parallel to `words` and marks those a cue used; the marks remain when the subject is
    // dropped later, and the qualifier step relies on them.
    std::vector<bool> cue_word(words.size(), false);
    for (const auto& cue : cues()) {
        for (std::size_t i = 0; i + cue.phrase.size() <= words.size(); ++i) {
            bool all = true;
            for (std::size_t k = 0; k < cue.phrase.size() && all; ++k) {
                all = cue_word_matches(words[i + k], cue.phrase[k]);
            }
            if (!all) continue;
            for (std::size_t k = 0; k < cue.phrase.size(); ++k) cue_word[i + k] = true;
            const bool known = std::any_of(found.begin(), found.end(),
                                           [&](const auto& f) { return f.second == cue.subject; });
            if (!known) found.emplace_back(i, cue.subject);
            break;
        }
    }
    // Cues were tried in table order, so positions need sorting; a stable sort leaves ties in
    // table order. "scaffold law" matches Device and LaborLaw at one word, and Device stays first.
    // subject() returns the front entry, so this order decides the main subject.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& f : found) q.subjects.push_back(f.second);
    const auto drop = [&](Subject s) {
        q.subjects.erase(std::remove(q.subjects.begin(), q.subjects.end(), s), q.subjects.end());
    };
    // The broad subjects give way to a narrower one named with them: "How far did the
    // plaintiff fall?" asks for a height, not the accident or the parties.
    const auto narrower = [&](std::initializer_list<Subject> broad) {
        return std::any_of(q.subjects.begin(), q.subjects.end(), [&](Subject s) {
            return std::find(broad.begin(), broad.end(), s) == broad.end();
        });
    };
    // When the list holds nothing but these two, both stay, so a plain question about the accident
    // keeps its subject.
    if (narrower({Subject::Accident, Subject::Parties})) {
        drop(Subject::Accident);
        drop(Subject::Parties);
    }
    if (q.asks(Subject::VerifyFirst) || q.asks(Subject::Posture)) {
        // "What should I verify first?" and "Give me the case posture" are whole questions.
        const Subject keep = q.asks(Subject::VerifyFirst) ? Subject::VerifyFirst : Subject::Posture;
        q.subjects = {keep};
    }
    // "Did the carrier disclaim?" asks about the carrier's answer, not the policy.
    if ((q.asks(Subject::Disclaimer) || q.asks(Subject::Tender)) && q.asks(Subject::Coverage)) {
        static const std::set<std::string> policy_words = {"coverage", "policy", "policies",
                                                           "limits",   "limit",  "cgl"};
        // The policy words are compared exactly. "Did the carrier disclaim coverage?" names one
        // and keeps both subjects; "additional insured" alone names none, so the Coverage that
        // "insured" brings in goes away and Tender remains.
        if (std::none_of(words.begin(), words.end(),
                         [&](const std::string& w) { return policy_words.count(w) > 0; })) {
            drop(Subject::Coverage);
        }
    }
    if (q.asks(Subject::Judge)) drop(Subject::CourtDates);  // "which court part is the judge"
    if (q.asks(Subject::Height)) drop(Subject::Device);     // "how far did he fall from the ladder"

    // Intent.
    const bool plural_cases = has("cases") || has("matters") || has("portfolio");
    // The first branch that fits wins, so narrow openings come before broad ones: "how far" must
    // be tested before the bare "how" that means What.
    if (starts({"how", "far"}) || starts({"how", "high"}) || starts({"how", "tall"})) {
        q.intent = Intent::HowFar;
    } else if (starts({"how", "much"}) || starts({"how", "many"})) {
        q.intent = plural_cases ? Intent::List : Intent::HowMuch;
    } else if (starts({"list"}) || starts({"show"}) || starts({"find"}) ||
               ((starts({"which"}) || starts({"what"}) || starts({"any"}) ||
                 starts({"are", "there"})) &&
                plural_cases)) {
        q.intent = Intent::List;
    } else if (starts({"who"})) {
        q.intent = Intent::Who;
    } else if (starts({"when"})) {
        q.intent = Intent::When;
    } else if (starts({"where"})) {
        q.intent = Intent::Where;
    } else if (starts({"what"}) || starts({"which"}) || starts({"describe"}) ||
               starts({"summarize"}) || starts({"give"}) || starts({"tell"}) || starts({"how"})) {
        q.intent = Intent::What;
    } else {
        // An opening auxiliary means a yes-or-no question; "are there" with plural cases was
        // already taken as a List above. When nothing fits, the intent stays Other.
        for (auto aux : {"is", "are", "was", "were", "did", "does", "do", "has", "have", "had",
                         "can", "could", "should", "will"}) {
            if (starts({aux})) q.intent = Intent::Whether;
        }
    }
    // "When is it on?" names no subject, so the dates in court are taken as meant.
    if (q.intent == Intent::When && q.subjects.empty()) q.subjects.push_back(Subject::CourtDates);

    // "cases" or "matters" widens the scope only beside "all", "every" or "our"; "portfolio",
    // "across" or a List does so alone.
    q.scope = (q.intent == Intent::List || has("portfolio") || has("across") ||
               (plural_cases && (has("all") || has("every") || has("our"))))
                  ? QuestionScope::Portfolio
                  : QuestionScope::Case;

    // What narrows a list: the content words that are neither framing nor a cue of a subject
    // that only frames ("claim" under §240 narrows nothing; "ladder" narrows).
    static const std::set<Subject> narrowing_subjects = {Subject::Device, Subject::Accident,
                                                         Subject::Injuries, Subject::Treatment};
    // Works on the question's words, not on q.subjects: "How far did he fall from the ladder?" has
    // lost Device by now but still yields "ladder".
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& w = words[i];
        if (framing_words().count(w) || w.size() < 2) continue;
        if (cue_word[i]) {
            bool narrows = false;
            // Asks again which subjects the word can name, because cue_word holds no subject. Only
            // single-word cues count here, so a word known just from a longer phrase doesn't
            // narrow.
            for (const auto& cue : cues()) {
                if (!narrowing_subjects.count(cue.subject) || cue.phrase.size() != 1) continue;
                if (cue_word_matches(w, cue.phrase[0])) narrows = true;
            }
            // A statute number narrows although LaborLaw does not: "§240" stays, while "nycrr"
            // goes.
            const bool number =
                std::any_of(w.begin(), w.end(), [](unsigned char ch) { return std::isdigit(ch); });
            if (!narrows && !number) continue;
        }
        static const std::set<std::string> generic = {
            "accident", "incident", "happen", "happened",  "occur",     "occurred", "injury",
            "injuries", "injured",  "device", "equipment", "treatment", "hurt",     "involve"};
        if (generic.count(w)) continue;
        auto s = singular(w);
        if (std::find(q.qualifiers.begin(), q.qualifiers.end(), s) == q.qualifiers.end()) {
            q.qualifiers.push_back(std::move(s));
        }
    }
    return q;
}

// Indexed by the enumerator's value, so the names must keep the order of Intent; nothing checks
// the range.
const char* intent_name(Intent i) {
    static constexpr std::array<const char*, 9> names = {
        "who", "what", "when", "where", "how_far", "how_much", "whether", "list", "other"};
    return names[static_cast<std::size_t>(i)];
}

// An enumerator added to Subject needs its name at the same position here, or later names shift
// and the last index runs past the end.
const char* subject_name(Subject s) {
    static constexpr std::array<const char*, 17> names = {
        "none",   "accident",  "employer",  "injuries", "treatment",   "height",
        "device", "labor_law", "coverage",  "tender",   "disclaimer",  "court_dates",
        "judge",  "parties",   "witnesses", "posture",  "verify_first"};
    return names[static_cast<std::size_t>(s)];
}

}  // namespace merid::server::chat
