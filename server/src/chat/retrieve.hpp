#pragma once
// Passage retrieval: the full-text match runs first, its hits are kept to the documents in
// scope and ranked by BM25, then the best are reranked by how many of the question's terms they
// hold and how close together.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace merid::server::chat {

struct Candidate {
    std::int64_t chunk_id = 0;
    std::int64_t document_id = 0;
    std::int64_t case_id = 0;
    int chunk_index = 0;
    int page = 0;
    std::int64_t char_start = 0, char_end = 0;
    std::string text;
    double bm25 = 0;       // SQLite's bm25(): lower is better
    double overlap = 0;    // share of distinct query terms present
    double proximity = 0;  // 1 when the present terms sit within a short window
    double score = 0;      // the rerank score: higher is better
};

// Lower-case content words of a question (stop words and one-letter words dropped), distinct,
// in order, at most 24.
std::vector<std::string> query_terms(const std::string& question);

// The terms plus the words this practice uses for the same thing ("accident": "fell",
// "incident" …), for matching; the question's own terms come first.
std::vector<std::string> expand_terms(const std::vector<std::string>& terms);

// An FTS5 query that ORs the terms, each quoted so nothing in them is read as syntax.
std::string fts_query(const std::vector<std::string>& terms);

struct RetrieveOptions {
    std::size_t fetch = 200;  // best full-text candidates in scope, before the rerank
    std::size_t keep = 8;     // passages returned
    std::size_t per_document = 3;
    // The scope is every document there is (an administrator across the portfolio): no
    // scope filter in the match.
    bool all_documents = false;
};

// Top passages among `documents` (the scope) for the terms.
std::vector<Candidate> retrieve(store::Connection& c, const std::vector<std::string>& terms,
                                const std::set<std::int64_t>& documents,
                                const RetrieveOptions& options);

}  // namespace merid::server::chat
