/*
 * Writes an answer out of quoted text and known facts. compose_answer prefers, in this order, a
 * list of cases, a statement of what the file lacks, facts backed by a few passages, and passages
 * alone. For passages, best_sentence_scored cuts the text into sentences and picks the one that
 * best meets the question's terms, and citation_record turns the pick into a Citation. Ranges into
 * a passage are half-open byte offsets until citation_record converts them to UTF-16 units.
 * Composed collects the Markdown with its citations, document ids and locators.
 */
#include "chat/compose.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "chat/findings.hpp"
#include "chat/question.hpp"
#include "pipeline/text_layout.hpp"

namespace merid::server::chat {

// Blanks are held back until the next visible character, so none is left at either end and a run
// of them becomes one space.
std::string collapse(const std::string& s) {
    std::string out;
    bool space = false;
    for (char ch : s) {
        if (ch == '\n' || ch == ' ' || ch == '\t') {
            space = !out.empty();
        } else {
            if (space) out += ' ';
            space = false;
            out += ch;
        }
    }
    return out;
}

// Puts a backslash before characters Markdown could read as markup, so a file name or quote shows
// as written: a_b becomes a\_b. Going byte by byte splits no character, because UTF-8 never uses
// these ASCII values inside a longer one.
std::string escape_markdown(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '*' || ch == '_' || ch == '[' || ch == ']' || ch == '`' || ch == '<' ||
            ch == '>' || ch == '#' || ch == '|' || ch == '\\') {
            out += '\\';
        }
        out += ch;
    }
    return out;
}

namespace {

// 2024-03-05 becomes 03/05/2024. A value that is not ten characters long, such as a bare year, is
// returned as it came.
std::string us_date(const std::string& ymd) {
    if (ymd.size() != 10) return ymd;
    return ymd.substr(5, 2) + "/" + ymd.substr(8, 2) + "/" + ymd.substr(0, 4);
}

// Turns a key into a title in two passes: ebt_transcript is first capitalised to "Ebt Transcript",
// then the acronym pass makes it "EBT Transcript".
std::string humanize(const std::string& key) {
    std::string out;
    bool start = true;
    for (char ch : key) {
        if (ch == '_') {
            out += ' ';
            start = true;
        } else {
            out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
            start = false;
        }
    }
    for (const char* acronym : {"Ebt", "Ime", "Bop", "Osha", "Nyscef"}) {
        std::string a(acronym), upper = a;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        for (auto pos = out.find(a); pos != std::string::npos; pos = out.find(a, pos + 1)) {
            // Whole words only, so a longer word that begins with "Ime" keeps its case.
            const bool word_start = pos == 0 || out[pos - 1] == ' ';
            const bool word_end = pos + a.size() == out.size() || out[pos + a.size()] == ' ';
            if (word_start && word_end) out.replace(pos, a.size(), upper);
        }
    }
    return out;
}

}  // namespace

// With name_case, a police_report dated 2024-03-05 reads "Doe v. Roe, Police Report of
// 03/05/2024". A document without a type goes by its file name; a missing date or caption is left
// out.
std::string source_label(const DocumentInfo& d, bool name_case) {
    std::string label = d.document_type.empty() ? d.filename : humanize(d.document_type);
    if (!d.document_date.empty()) label += " of " + us_date(d.document_date);
    if (name_case && !d.case_caption.empty()) label = d.case_caption + ", " + label;
    return label;
}

namespace {

// The question's own terms (the first `primary`) count 1 each, the words added for them 0.5.
double term_hits(const std::string& sentence, const std::vector<std::string>& terms,
                 std::size_t primary = std::string::npos) {
    const auto words = words_of_text(sentence);
    double hits = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const auto& t = terms[i];
        // A term counts once however often it occurs. One that begins with a digit also matches
        // inside a longer word, as 12 does in 12th.
        const bool found = std::any_of(words.begin(), words.end(), [&](const std::string& w) {
            return same_stem(w, t) ||
                   (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0])) &&
                    w.find(t) != std::string::npos);
        });
        // With primary 2 and three terms all found, the sum is 1 + 1 + 0.5 = 2.5. By default
        // primary is npos and every term counts 1.
        if (found) hits += i < primary ? 1.0 : 0.5;
    }
    return hits;
}

// A full stop that ends a sentence: followed by a blank and not closing an abbreviation
// ("p.m.", "Inc.", "No.", an initial) or running on in lower case.
bool ends_sentence(const std::string& text, std::size_t i) {
    if (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '\n') return false;
    if (text[i] != '.') return true;
    std::size_t next = i + 1;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\n')) ++next;
    if (next < text.size()) {
        const auto ch = static_cast<unsigned char>(text[next]);
        // Covers "No. 12" and text that runs on after a shortened word the set below does not
        // hold.
        if (std::islower(ch) || std::isdigit(ch)) return false;
    }
    std::size_t w = i;
    // Walks back over letters and inner stops, so "p.m." is looked up as "p.m"; the stop at i
    // itself stays out.
    while (w > 0 && (std::isalpha(static_cast<unsigned char>(text[w - 1])) || text[w - 1] == '.'))
        --w;
    std::string word = text.substr(w, i - w);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    static const std::set<std::string> abbreviations = {
        "inc", "corp", "co",     "ltd",  "no", "nos", "v",   "vs",  "dr",  "mr",  "mrs",
        "ms",  "esq",  "st",     "ave",  "jr", "sr",  "p.m", "a.m", "e.g", "i.e", "u.s",
        "n.y", "hon",  "approx", "dept", "p",  "pp",  "ch",  "sec", "art", "para"};
    // A single letter is taken for an initial, as in "J. Doe", and does not end the sentence.
    return word.size() > 1 && !abbreviations.count(word);
}

}  // namespace

std::pair<std::size_t, std::size_t> best_sentence_scored(const std::string& text,
                                                         const std::vector<std::string>& terms,
                                                         std::size_t skip_start, double& score_out,
                                                         std::size_t primary);

std::pair<std::size_t, std::size_t> best_sentence(const std::string& text,
                                                  const std::vector<std::string>& terms,
                                                  std::size_t skip_start, std::size_t primary) {
    double ignored = 0;
    return best_sentence_scored(text, terms, skip_start, ignored, primary);
}

// Cuts the passage into candidates in one pass, then scores them and returns the byte range of the
// winner, or {0, 0} with a score of -1 when none qualifies. A sentence starting at skip_start is
// passed over, which is how a caller asks for a second choice; npos passes over none.
std::pair<std::size_t, std::size_t> best_sentence_scored(const std::string& text,
                                                         const std::vector<std::string>& terms,
                                                         std::size_t skip_start, double& score_out,
                                                         std::size_t primary) {
    std::vector<std::pair<std::size_t, std::size_t>> sentences;
    std::vector<bool> form_row;  // per sentence: a line of a form (label and value), not prose
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool end =
            ((text[i] == '.' || text[i] == '?' || text[i] == '!') && ends_sentence(text, i)) ||
            (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\n');
        // The last character closes whatever is still open, so text without a final stop is kept.
        if (end || i + 1 == text.size()) {
            std::size_t s = start, e = i + 1;
            while (s < e && (text[s] == ' ' || text[s] == '\n')) ++s;
            while (e > s && (text[e - 1] == ' ' || text[e - 1] == '\n')) --e;
            if (e > s) {
                // Form-like text (short label lines without full stops) splits by line.
                // Prose wraps: the line after a break goes on in lower case. Forms do not.
                std::size_t breaks = 0, continued = 0;
                for (std::size_t j = s; j + 1 < e; ++j) {
                    if (text[j] != '\n') continue;
                    ++breaks;
                    if (std::islower(static_cast<unsigned char>(text[j + 1]))) ++continued;
                }
                // Four breaks with one lower-case continuation give 2 < 4, a form. Three breaks
                // with two continuations give 4 < 3, which fails, so the text stays one wrapped
                // sentence.
                if (breaks >= 2 && continued * 2 < breaks) {
                    std::size_t ls = s;
                    // Runs up to and including e so the last line, which has no break after it, is
                    // pushed too; j == e is tested first so that text[e] is not read.
                    for (std::size_t j = s; j <= e; ++j) {
                        if (j == e || text[j] == '\n') {
                            if (j > ls) {
                                sentences.emplace_back(ls, j);
                                form_row.push_back(true);
                            }
                            ls = j + 1;
                        }
                    }
                } else {
                    sentences.emplace_back(s, e);
                    form_row.push_back(false);
                }
            }
            start = i + 1;
        }
    }
    std::pair<std::size_t, std::size_t> best{0, 0};
    // A candidate must score above -1 to be chosen. A 20-character fragment without a term scores
    // -1.5 and is dropped, while a plain 80-character sentence ending in a full stop scores 1 even
    // without a term.
    double best_score = -1;
    for (std::size_t k = 0; k < sentences.size(); ++k) {
        const auto [s, e] = sentences[k];
        if (s == skip_start) continue;
        const auto len = e - s;
        const auto sentence = text.substr(s, len);
        // For example, 100 characters of prose ending in a full stop with two of the question's
        // own terms score 2 + 1 = 3; the same two terms in a 25-character form line score 2 - 1.5
        // - 1 = -0.5.
        double score = term_hits(sentence, terms, primary);
        if (len < 30) score -= 1.5;                             // fragments: headings, numbers
        if (len > 450) score -= 1.0;                            // run-ons read badly as quotes
        if (sentence.back() == '?') score -= 1.5;               // a question asked is not an answer
        if (sentence.back() == '.' && len >= 60) score += 1.0;  // whole sentences read best
        if (sentence.find(" v. ") != std::string::npos && len < 90) score -= 1.0;  // captions
        if (form_row[k]) score -= 1.0;  // a form's label and value answer less than its prose
        // Strictly greater, so the earlier sentence wins a tie.
        if (score > best_score) {
            best_score = score;
            best = {s, e};
        }
    }
    score_out = best_score;
    return best;
}

// s and e are byte offsets into p.text, e being one past the quote. The quote is left uncollapsed
// because the locator's length is measured from it; the snippet is tidied for reading.
Citation citation_record(const Candidate& p, const DocumentInfo& info, std::size_t s, std::size_t e,
                         const std::string& assertion, const ModelRun& run) {
    Citation c;
    c.document_id = p.document_id;
    c.chunk_index = p.chunk_index;
    c.page = p.page;
    c.chunk_id = p.chunk_id;
    c.filename = info.filename;
    c.document_type = info.document_type;
    c.document_date = info.document_date;
    c.quote = p.text.substr(s, e - s);
    c.snippet = collapse(p.text.size() > 600 ? p.text.substr(0, 600) + "…" : p.text);
    c.locator.page = p.page;
    // Counted in UTF-16 units from the passage's own start, not in bytes: a prefix of "é" takes
    // two bytes in UTF-8 but moves the start by one.
    c.locator.char_start =
        p.char_start + pipeline::utf16_units(std::string_view(p.text).substr(0, s));
    c.locator.char_end = c.locator.char_start + pipeline::utf16_units(c.quote);
    // A 0–1 relevance: how much of the question the passage holds, how close together, and how
    // strongly the full-text rank placed it.
    const double relevance =
        std::min(1.0, 0.5 * p.overlap + 0.3 * p.proximity + 0.2 * std::min(1.0, -p.bm25 / 10.0));
    // With overlap 0.5, proximity 0.3 and bm25 -4 the sum is 0.25 + 0.09 + 0.08 = 0.42. bm25
    // counts with its sign turned, and from -10 downward it adds its full 0.2.
    c.rerank_score = std::round(relevance * 1000) / 1000;
    c.retrieval_confidence = std::round(std::min(1.0, 0.4 + 0.6 * p.overlap) * 100) / 100;
    c.run = run;
    c.assertion = assertion;
    return c;
}

namespace {

// One case per line under its stage, counted: "12 cases; 5 hot".
Composed compose_list(const ComposeInput& in) {
    Composed out;
    const auto& list = *in.list;
    std::string qualified;
    for (const auto& q : list.qualifiers) qualified += (qualified.empty() ? "" : ", ") + q;
    // Without a match the reply still says how many cases were searched, and repeats the question
    // itself when there is no qualifier to name.
    if (list.matched == 0) {
        out.markdown = "**In short:** none of the " + std::to_string(list.searched) +
                       (list.searched == 1 ? " case" : " cases") +
                       " you can see holds a fact or passage matching " +
                       escape_markdown(qualified.empty() ? in.question : qualified) + ".";
        return out;
    }
    const auto hot = list.hot;
    out.markdown = "**In short:** " + std::to_string(list.matched) +
                   (list.matched == 1 ? " case" : " cases") + " of the " +
                   std::to_string(list.searched) + " you can see match (" +
                   escape_markdown(qualified) + ")";
    if (hot) out.markdown += "; " + std::to_string(hot) + " hot";
    out.markdown += ".";
    std::string group;
    std::set<std::int64_t> seen_docs;
    for (const auto& l : list.lines) {
        // A heading is written whenever the group changes, so lines must arrive gathered by group;
        // a group met again later would get its heading, with the full count, a second time.
        // Leading lines with an empty group get no heading.
        if (l.group != group) {
            group = l.group;
            std::size_t n = 0;
            for (const auto& x : list.lines) n += x.group == group ? 1 : 0;
            std::string name = group;
            std::replace(name.begin(), name.end(), '_', ' ');
            if (!name.empty()) name[0] = static_cast<char>(std::toupper(name[0]));
            out.markdown += "\n\n**" + escape_markdown(name) + "** (" + std::to_string(n) + ")\n";
        }
        // The line goes in unescaped, unlike the group name, so it must already be Markdown.
        out.markdown += "\n- " + l.text;
        for (const auto& c : l.citations) {
            out.citations.push_back(c);
            // Document ids are listed once, in order of first citation, while citations and
            // locators keep one entry per citation.
            if (seen_docs.insert(c.document_id).second)
                out.cited_document_ids.push_back(c.document_id);
            out.locators.push_back({c.document_id, c.chunk_index, c.page});
        }
        out.case_ids.push_back(l.case_id);
    }
    if (list.matched > list.lines.size()) {
        out.markdown += "\n\n_Stopped at " + std::to_string(list.lines.size()) +
                        " cases: " + std::to_string(list.matched - list.lines.size()) +
                        " more match. Narrow the question to see them._";
    }
    out.markdown += "\n\n_Every case you can see was searched; each line quotes its case file._";
    return out;
}

}  // namespace

Composed compose_answer(const ComposeInput& in) {
    if (in.list) return compose_list(in);
    const auto& found = in.findings;
    if (found.gap && !found.answered) {
        // What the file does not hold is the answer; no passage is quoted as if it were.
        Composed out;
        out.markdown = "**In short:** ";
        for (std::size_t i = 0; i < found.lead.size(); ++i) {
            out.markdown += (i ? " " : "") + found.lead[i];
        }
        return out;
    }
    Composed out;
    if (found.answered) {
        for (const auto& c : found.citations) {
            out.citations.push_back(c);
            if (std::find(out.cited_document_ids.begin(), out.cited_document_ids.end(),
                          c.document_id) == out.cited_document_ids.end()) {
                out.cited_document_ids.push_back(c.document_id);
            }
            out.locators.push_back({c.document_id, c.chunk_index, c.page});
        }
    }
    if (in.passages.empty() && !found.answered) {
        out.markdown =
            "I could not find a passage in the documents in scope that answers this question. "
            "Try naming a person, a date or a kind of document that appears in the file.";
        return out;
    }
    // The question's own words weigh more than the words added for them.
    const std::size_t primary = query_terms(in.question).size();
    // The passage with the most telling sentence leads; retrieval rank breaks ties.
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < in.passages.size(); ++i) {
        double score = 0;
        best_sentence_scored(in.passages[i].text, in.terms, std::string::npos, score, primary);
        // A passage score of 1 adds 0.05, a tenth of what one added word is worth, so the
        // sentence's own score weighs far more.
        order.emplace_back(score + 0.05 * in.passages[i].score, i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::set<std::int64_t> seen_docs(out.cited_document_ids.begin(), out.cited_document_ids.end());
    std::set<std::int64_t> cited_chunks;
    for (const auto& c : out.citations) cited_chunks.insert(c.chunk_id);
    std::vector<std::string> points;
    if (found.answered) {
        std::string lead = "**In short:** ";
        for (std::size_t i = 0; i < found.lead.size(); ++i) lead += (i ? " " : "") + found.lead[i];
        points.push_back(std::move(lead));
        for (const auto& line : found.support) points.push_back(line);
    }
    // Beside the facts, a few passages the facts did not already quote.
    const std::size_t passage_limit =
        found.answered ? (in.full ? 4 : 2) + points.size() : std::string::npos;
    for (const auto& [rank_score, i] : order) {
        // With facts, a lead and two support lines make 3 points, so the limit is 5, or 7 for a
        // full answer. Without facts it is npos, and the loop runs through all passages.
        if (points.size() >= passage_limit) break;
        const auto& p = in.passages[i];
        if (cited_chunks.count(p.chunk_id)) continue;
        const auto info_it = in.documents.find(p.document_id);
        const DocumentInfo info = info_it == in.documents.end() ? DocumentInfo{} : info_it->second;
        std::vector<std::pair<std::size_t, std::size_t>> picks;
        auto first = best_sentence(p.text, in.terms, std::string::npos, primary);
        // An empty range means no sentence scored above -1, so the passage is left out.
        if (first.second <= first.first) continue;
        // Under a lead from the facts, only a passage that speaks to the question adds to it.
        if (found.answered &&
            !passage_speaks_to(in.subject,
                               p.text.substr(first.first, first.second - first.first))) {
            continue;
        }
        picks.push_back(first);
        if (in.full) {
            // The second pick skips the first by its start and must hold at least one term.
            // Sorting puts the two back in text order, so the joined quote reads in the order of
            // the document.
            auto second = best_sentence(p.text, in.terms, first.first, primary);
            if (second.second > second.first &&
                term_hits(p.text.substr(second.first, second.second - second.first), in.terms) >
                    0) {
                picks.push_back(second);
                std::sort(picks.begin(), picks.end());
            }
        }
        const auto cite = mention(p.document_id, p.chunk_index, p.page);
        std::string quoted;
        for (const auto& [s, e] : picks) {
            const auto quote = p.text.substr(s, e - s);
            if (!quoted.empty()) quoted += " … ";
            quoted += escape_markdown(collapse(quote));

            // One citation per picked sentence, but one locator per passage further down. The
            // claim is the quote itself, since nothing was reworded.
            out.citations.push_back(
                citation_record(p, info, s, e, collapse(quote),
                                {in.provider, in.model, in.route, in.context_tokens}));
        }
        if (seen_docs.insert(p.document_id).second) out.cited_document_ids.push_back(p.document_id);
        out.locators.push_back({p.document_id, p.chunk_index, p.page});

        const auto label = escape_markdown(source_label(info, in.name_cases));
        // Points are still empty here when no facts were found; the highest-ranked passage that
        // yields a sentence then becomes the lead, and later ones become bullets.
        if (points.empty()) {
            points.push_back("**In short:** the " + label + " states: “" + quoted + "” [" + cite +
                             "]");
        } else {
            points.push_back("- *" + label + "*: “" + quoted + "” [" + cite + "]");
        }
    }
    if (points.empty()) {
        out.markdown =
            "The passages found in scope do not contain a sentence that answers this question.";
        return out;
    }
    out.markdown = points.front();
    if (points.size() > 1) {
        out.markdown += "\n\n**What the record shows**\n\n";
        for (std::size_t i = 1; i < points.size(); ++i) out.markdown += points[i] + "\n";
        // Each point brought its own line end; the last is dropped so one blank line sets off the
        // closing note.
        out.markdown.pop_back();
    }
    const auto n = out.cited_document_ids.size();
    const std::string docs = std::to_string(n) + (n == 1 ? " document" : " documents");
    if (!found.answered) {
        out.markdown += "\n\n_Quoted from " + docs + " in scope; no model wrote this answer._";
    } else if (n == 0) {
        // Facts answered the question, but neither they nor a passage cited a document, so there
        // is no count to give.
        out.markdown += "\n\n_From the case record; no model wrote this answer._";
    } else {
        out.markdown += "\n\n_From the case’s facts and record, quoted from " + docs +
                        " in scope; no model wrote this answer._";
    }
    return out;
}

}  // namespace merid::server::chat
