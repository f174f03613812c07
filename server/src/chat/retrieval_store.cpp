/*
 * Reads passages and document details from the SQLite store for retrieval. Two functions run a
 * full-text search, one handing over passages one at a time until the visitor stops it, the other
 * returning a limited list, optionally within a set of documents. The other two look up known ids
 * and leave out those without a row. bm25() gives better matches lower values, so ascending order
 * puts the best first.
 */
#include "chat/retrieval_store.hpp"

namespace merid::server::chat {

namespace {

// Expects seven columns from `first` on, in the order both searches select them: document, case,
// chunk index, page, start, end, text. The id and rank are passed in because the two queries
// deliver them differently.
PassageRow read_passage(const store::Statement& st, int first, std::int64_t id, double rank) {
    PassageRow r;
    r.chunk_id = id;
    r.document_id = st.get_int(first);
    r.case_id = st.get_int(first + 1);
    r.chunk_index = static_cast<int>(st.get_int(first + 2));
    r.page = static_cast<int>(st.get_int(first + 3));
    r.char_start = st.get_int(first + 4);
    r.char_end = st.get_int(first + 5);
    r.text = st.get_text(first + 6);
    r.rank = rank;
    return r;
}

}  // namespace

void for_each_ranked_passage(store::Connection& c, const std::string& fts_query,
                             const std::function<bool(const PassageRow&)>& visit) {
    auto hits = c.prepare(
        "SELECT rowid, bm25(chunk_index) AS rank FROM chunk_index WHERE chunk_index MATCH ? "
        "ORDER BY rank");
    hits.bind(1, fts_query);
    auto row = c.prepare(
        "SELECT document_id, case_id, chunk_index, page, char_start, char_end, text "
        "FROM chunks WHERE id = ?");
    bool more = true;
    while (more && hits.step()) {
        const auto id = hits.get_int(0);
        row.bind(1, id);
        // An indexed id without a row in `chunks` is passed over and the search goes on; the reset
        // below readies the statement for the next id.
        if (row.step()) more = visit(read_passage(row, 0, id, hits.get_double(1)));
        row.reset();
    }
}

std::vector<PassageRow> ranked_passages(store::Connection& c, const std::string& fts_query,
                                        const std::set<std::int64_t>& documents, bool all_documents,
                                        std::size_t limit) {
    std::string sql;
    if (all_documents) {
        sql =
            "SELECT rowid AS id, bm25(chunk_index) AS rank FROM chunk_index "
            "WHERE chunk_index MATCH ?1 ORDER BY rank LIMIT ?3";
    } else {
        // The document filter sits inside the limited query, so the limit counts passages in scope
        // only; filtering afterwards could leave too few.
        sql =
            "SELECT rowid AS id, bm25(chunk_index) AS rank FROM chunk_index "
            "WHERE chunk_index MATCH ?1 AND rowid IN (SELECT id FROM chunks WHERE document_id "
            "IN "
            "(SELECT value FROM json_each(?2))) ORDER BY rank LIMIT ?3";
    }
    // {3, 7} becomes "[3,7]"; an empty set becomes "[]" and finds nothing, unless all documents
    // are searched, where the value is bound but unused.
    std::string ids = "[";  // the scope as one JSON array parameter
    for (auto id : documents) {
        if (all_documents) break;
        if (ids.size() > 1) ids += ',';
        ids += std::to_string(id);
    }
    ids += ']';
    // The join promises no order, so the rank sorts again here.
    auto st = c.prepare(
        "SELECT k.id, k.document_id, k.case_id, k.chunk_index, k.page, k.char_start, "
        "k.char_end, "
        "k.text, m.rank FROM (" +
        sql + ") m JOIN chunks k ON k.id = m.id ORDER BY m.rank");
    st.bind(1, fts_query);
    st.bind(2, ids);
    st.bind(3, static_cast<std::int64_t>(limit));
    std::vector<PassageRow> out;
    while (st.step()) out.push_back(read_passage(st, 1, st.get_int(0), st.get_double(8)));
    return out;
}

std::map<std::int64_t, DocumentInfo> document_info(store::Connection& c,
                                                   const std::set<std::int64_t>& ids) {
    std::map<std::int64_t, DocumentInfo> out;
    // The first type that is not NULL wins, the confirmed one ahead of the others.
    auto st = c.prepare(
        "SELECT d.id, d.filename, coalesce(d.confirmed_document_type, d.document_type, "
        "d.ai_doc_class, ''), coalesce(d.document_date, ''), c.case_caption FROM documents d "
        "JOIN cases c ON c.id = d.case_id WHERE d.id = ?");
    for (auto id : ids) {
        st.bind(1, id);
        if (st.step()) out[id] = {st.get_text(1), st.get_text(2), st.get_text(3), st.get_text(4)};
        st.reset();
    }
    return out;
}

std::map<std::int64_t, PassageRow> passage_rows(store::Connection& c,
                                                const std::set<std::int64_t>& chunk_ids) {
    std::map<std::int64_t, PassageRow> out;
    auto st = c.prepare(
        "SELECT document_id, case_id, chunk_index, page, char_start, char_end, text FROM chunks "
        "WHERE id = ?");
    for (auto id : chunk_ids) {
        st.bind(1, id);
        if (st.step()) {
            // No search ran, so the rank is 0.
            out[id] = {id,
                       st.get_int(0),
                       st.get_int(1),
                       static_cast<int>(st.get_int(2)),
                       static_cast<int>(st.get_int(3)),
                       st.get_int(4),
                       st.get_int(5),
                       st.get_text(6),
                       0};
        }
        st.reset();
    }
    return out;
}

}  // namespace merid::server::chat
