/*
 * Turns a question into search terms and finds the passages that fit them best. A caller can take
 * terms from query_terms, widen them with expand_terms and hand the list to retrieve, which builds
 * the full-text query, lets the store run it, scores each in-scope hit with rerank and trims the
 * sorted result. The same list serves the match and the rerank, so widened terms count in the
 * overlap too. Nothing is kept between calls but two constant word tables, built on first use.
 */
#include "chat/retrieve.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_set>

#include "chat/question.hpp"
#include "chat/retrieval_store.hpp"

namespace merid::server::chat {

namespace {

// Entries must be lower-case single words, since query_terms compares them with what words_of has
// already lower-cased and split. A question made only of such words yields no terms, and retrieve
// then returns nothing.
const std::unordered_set<std::string>& stop_words() {
    static const std::unordered_set<std::string> words = {
        "a",        "about",    "after",     "all",       "also",    "an",       "and",
        "any",      "are",      "as",        "at",        "be",      "been",     "before",
        "being",    "between",  "but",       "by",        "can",     "case",     "could",
        "did",      "do",       "does",      "for",       "from",    "had",      "has",
        "have",     "he",       "her",       "his",       "how",     "i",        "if",
        "in",       "into",     "is",        "it",        "its",     "me",       "more",
        "most",     "my",       "no",        "not",       "of",      "on",       "or",
        "our",      "she",      "should",    "so",        "some",    "tell",     "than",
        "that",     "the",      "their",     "them",      "then",    "there",    "these",
        "they",     "this",     "those",     "to",        "was",     "we",       "were",
        "what",     "when",     "where",     "which",     "who",     "whom",     "why",
        "will",     "with",     "would",     "you",       "your",    "please",   "give",
        "show",     "list",     "summarize", "summarise", "explain", "describe", "documents",
        "document", "happened", "day"};
    return words;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

// Words of a text with their positions (word counts), lower-cased.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::string w;
    for (unsigned char ch : text) {
        // Bytes from 0x80 up are the pieces of non-ASCII characters in UTF-8; counting them as
        // letters keeps "café" one word instead of cutting it at the accent.
        if (std::isalnum(ch) || ch >= 0x80) {
            w += static_cast<char>(std::tolower(ch));
        } else if (!w.empty()) {
            out.push_back(std::move(w));
            w.clear();
        }
    }
    if (!w.empty()) out.push_back(std::move(w));
    return out;
}

// A term matches a word of its stem, the practice's false friends aside (the index stems with
// Porter; this is the same idea, roughly, for reranking).
bool matches(const std::string& word, const std::string& term) {
    return same_stem(word, term);
}

void rerank(Candidate& c, const std::vector<std::string>& terms) {
    const auto words = words_of(c.text);
    std::vector<std::vector<std::size_t>> positions(terms.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            if (matches(words[i], terms[t])) positions[t].push_back(i);
        }
    }
    std::size_t present = 0;
    for (const auto& p : positions) present += p.empty() ? 0 : 1;
    c.overlap =
        terms.empty() ? 0 : static_cast<double>(present) / static_cast<double>(terms.size());
    // Smallest window of words holding every present term.
    std::size_t best = words.size() + 1;
    // Slides a window over the hits sorted by position. `inside` counts the window's hits per
    // term; when its size equals `present`, each present term is covered, so the window is
    // measured and then shrunk from the left until a term drops out. Zero counts must be erased,
    // because the map's size is the test.
    if (present > 1) {
        std::vector<std::pair<std::size_t, std::size_t>> hits;  // (position, term)
        for (std::size_t t = 0; t < positions.size(); ++t) {
            for (auto p : positions[t]) hits.emplace_back(p, t);
        }
        std::sort(hits.begin(), hits.end());
        std::map<std::size_t, int> inside;
        std::size_t left = 0;
        for (std::size_t right = 0; right < hits.size(); ++right) {
            ++inside[hits[right].second];
            while (inside.size() == present) {
                best = std::min(best, hits[right].first - hits[left].first + 1);
                if (--inside[hits[left].second] == 0) inside.erase(hits[left].second);
                ++left;
            }
        }
        // Full marks up to four words of window per present term, then falling with length: two
        // terms at positions 3 and 10 span 8 words and give 8/8 = 1; at positions 3 and 18 they
        // span 16 and give 0.5.
        c.proximity = std::min(1.0, static_cast<double>(present * 4) / static_cast<double>(best));
    } else {
        c.proximity = present == 1 ? 0.25 : 0;
    }
    // bm25 is negated because its better values are lower, while here higher wins. A bm25 of -5
    // with half the terms present in a tight window gives 5 + 2 + 2 = 9.
    c.score = -c.bm25 + 4.0 * c.overlap + 2.0 * c.proximity;
}

}  // namespace

std::vector<std::string> query_terms(const std::string& question) {
    std::vector<std::string> terms;
    for (auto& w : words_of(lower(question))) {
        if (w.size() < 2 || stop_words().count(w)) continue;
        // Repeats are dropped by exact spelling, so "fall" and "falls" both stay and each counts
        // as a term in the overlap.
        if (std::find(terms.begin(), terms.end(), w) != terms.end()) continue;
        terms.push_back(std::move(w));
        if (terms.size() == 24) break;
    }
    return terms;
}

std::vector<std::string> expand_terms(const std::vector<std::string>& terms) {
    static const std::map<std::string, std::vector<std::string>> related = {
        {"accident", {"incident", "fell", "fall"}},
        {"incident", {"accident", "fell"}},
        {"fall", {"fell", "ladder", "scaffold"}},
        {"fell", {"fall"}},
        {"injury", {"injuries", "injured", "diagnosis"}},
        {"injuries", {"injury", "diagnosis"}},
        {"hurt", {"injured", "injury"}},
        {"judge", {"hon", "justice"}},
        {"coverage", {"policy", "insured", "carrier"}},
        {"insurance", {"policy", "carrier", "insured"}},
        {"tender", {"tendered", "defense", "indemnification"}},
        {"testify", {"testified", "testimony"}},
        {"testified", {"testimony"}},
        {"treatment", {"treated", "surgery", "therapy"}},
        {"witness", {"witnessed", "statement"}},
        {"harness", {"fall", "protection", "tie"}},
        {"safety", {"protection", "harness", "guardrail"}},
        {"cause", {"caused", "contributing"}},
        {"damages", {"injuries", "lost", "wages"}},
    };
    std::vector<std::string> out = terms;
    for (const auto& t : terms) {
        // Only the given terms are looked up, not the added ones, so the widening goes one step:
        // "accident" brings in "fall" but not the "ladder" listed under "fall". The key must match
        // exactly; "accidents" adds nothing.
        auto it = related.find(t);
        if (it == related.end()) continue;
        for (const auto& r : it->second) {
            if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
        }
    }
    return out;
}

std::string fts_query(const std::vector<std::string>& terms) {
    std::string q;
    for (const auto& t : terms) {
        if (!q.empty()) q += " OR ";
        q += '"';
        for (char ch : t) {
            // FTS5 escapes a quote inside a quoted string by doubling it: a"b becomes "a""b".
            if (ch == '"') q += '"';
            q += ch;
        }
        q += '"';
    }
    return q;
}

std::vector<Candidate> retrieve(store::Connection& c, const std::vector<std::string>& terms,
                                const std::set<std::int64_t>& documents,
                                const RetrieveOptions& options) {
    if (terms.empty() || documents.empty()) return {};
    // Three plans. Everything in scope: the match alone. A small scope (a case, a few selected
    // documents): the match limited to the scope's passages, which SQLite checks passage by
    // passage. A large scope (a firm's portfolio): the match runs once and is read in rank order,
    // each hit's passage looked up and kept when its document is in scope, until enough are
    // found; with most documents in scope that reads barely past the unfiltered top.
    constexpr std::size_t kSmallScope = 250;  // documents
    std::vector<Candidate> found;
    auto keep_in_scope = [&](const PassageRow& row) {
        // Checked under every plan, so a hit from a document outside `documents` is dropped even
        // when all_documents lifted the filter from the match.
        if (!documents.count(row.document_id)) return;
        Candidate k;
        k.chunk_id = row.chunk_id;
        k.document_id = row.document_id;
        k.case_id = row.case_id;
        k.chunk_index = row.chunk_index;
        k.page = row.page;
        k.char_start = row.char_start;
        k.char_end = row.char_end;
        k.text = row.text;
        k.bm25 = row.rank;
        rerank(k, terms);
        found.push_back(std::move(k));
    };
    const auto query = fts_query(terms);
    if (!options.all_documents && documents.size() > kSmallScope) {
        // The visitor tests the count after adding a row, so a fetch of 0 has to be caught here or
        // the first hit could still be kept.
        if (options.fetch > 0) {
            for_each_ranked_passage(c, query, [&](const PassageRow& row) {
                keep_in_scope(row);
                return found.size() < options.fetch;
            });
        }
    } else {
        for (const auto& row :
             ranked_passages(c, query, documents, options.all_documents, options.fetch)) {
            keep_in_scope(row);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<Candidate> kept;
    std::map<std::int64_t, std::size_t> per_doc;
    for (auto& k : found) {
        // The cap applies in score order, so a document contributes its best passages; with
        // per_document at 3 its fourth is passed over even when it outscores the next document's
        // first.
        if (per_doc[k.document_id] >= options.per_document) continue;
        ++per_doc[k.document_id];
        kept.push_back(std::move(k));
        if (kept.size() == options.keep) break;
    }
    return kept;
}

}  // namespace merid::server::chat
