/*
 * Swaps a document's stored pages, passages and full-text entries for a new set by deleting the
 * old rows and inserting the given ones. It opens no transaction itself: process_document wraps
 * the call in one, without which a failure halfway would leave the document partly indexed.
 */
#include "pipeline/index_store.hpp"

namespace merid::server::pipeline {

void replace_passages(store::Connection& c, std::int64_t document_id, std::int64_t case_id,
                      const std::vector<PageSpan>& pages, const std::vector<Passage>& passages) {
    // Index entries go first, because they are found through the ids in chunks; once those rows
    // are deleted, the subquery would match nothing and the entries would stay behind.
    c.prepare(
         "DELETE FROM chunk_index WHERE rowid IN (SELECT id FROM chunks WHERE document_id = ?)")
        .bind_all(document_id)
        .run();
    c.prepare("DELETE FROM chunks WHERE document_id = ?").bind_all(document_id).run();
    c.prepare("DELETE FROM document_pages WHERE document_id = ?").bind_all(document_id).run();
    auto page = c.prepare(
        "INSERT INTO document_pages (document_id, page, char_start, char_end) VALUES (?, ?, ?, ?)");
    for (const auto& p : pages) {
        page.bind_all(document_id, p.page, p.char_start, p.char_end).run();
        page.reset();
    }
    auto chunk = c.prepare(
        "INSERT INTO chunks (document_id, case_id, chunk_index, page, char_start, char_end, text) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto index = c.prepare("INSERT INTO chunk_index (rowid, text) VALUES (?, ?)");
    for (const auto& p : passages) {
        chunk
            .bind_all(document_id, case_id, p.chunk_index, p.page, p.char_start, p.char_end, p.text)
            .run();
        chunk.reset();
        // The index row takes the id of the chunk just inserted as its rowid, the link the DELETE
        // above relies on. No other insert may come between the two.
        index.bind_all(c.last_insert_id(), p.text).run();
        index.reset();
    }
}

}  // namespace merid::server::pipeline
