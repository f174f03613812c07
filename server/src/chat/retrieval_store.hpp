#pragma once
// All SQL of passage retrieval: the full-text match in its three plans, and the facts of the
// documents the passages come from.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chat/compose.hpp"
#include "store/database.hpp"

namespace merid::server::chat {

// A passage that matched, with its full-text rank (SQLite's bm25(): lower is better).
struct PassageRow {
    std::int64_t chunk_id = 0;
    std::int64_t document_id = 0;
    std::int64_t case_id = 0;
    int chunk_index = 0;
    int page = 0;
    std::int64_t char_start = 0;
    std::int64_t char_end = 0;
    std::string text;
    double rank = 0;
};

// Every match in rank order, each with its passage, until `visit` returns false. Reads barely
// past the unfiltered top when most documents are in the caller's scope.
void for_each_ranked_passage(store::Connection& c, const std::string& fts_query,
                             const std::function<bool(const PassageRow&)>& visit);

// The best `limit` matches by rank among the passages of `documents`, or among all passages when
// `all_documents`. The scope is checked passage by passage: for small scopes.
std::vector<PassageRow> ranked_passages(store::Connection& c, const std::string& fts_query,
                                        const std::set<std::int64_t>& documents, bool all_documents,
                                        std::size_t limit);

// Each existing passage among `chunk_ids`, by id (rank 0).
std::map<std::int64_t, PassageRow> passage_rows(store::Connection& c,
                                                const std::set<std::int64_t>& chunk_ids);

// File name, effective type, date and case caption of each existing document among `ids`.
std::map<std::int64_t, DocumentInfo> document_info(store::Connection& c,
                                                   const std::set<std::int64_t>& ids);

}  // namespace merid::server::chat
