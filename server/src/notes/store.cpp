/*
 * Reads and adds rows of case_notes. Every note returned is built by read_note from a stored row,
 * including one just inserted, so callers see the stored time and colour and not their own input.
 */
#include "notes/store.hpp"

#include <stdexcept>

#include "store/row.hpp"

namespace merid::server::notes {

namespace {

// Must list every column that read_note asks for by name; both queries for whole notes use it.
constexpr const char* kNoteColumns =
    "id, content, tag, author, author_color, created_at, source_conversation_id, "
    "source_message_id";

Note read_note(const store::Row& row) {
    Note n;
    n.id = row.integer("id");
    n.content = row.text("content");
    n.tag = row.opt_text("tag");
    n.author = row.opt_text("author");
    n.author_color = row.opt_text("author_color");
    n.created_at = row.text("created_at");
    n.source_conversation_id = row.opt_text("source_conversation_id");
    n.source_message_id = row.opt_text("source_message_id");
    return n;
}

Note note_by_id(store::Connection& c, std::int64_t id) {
    auto st = c.prepare(std::string("SELECT ") + kNoteColumns + " FROM case_notes WHERE id = ?");
    st.bind(1, id);
    // Both callers pass an id just found or inserted on this connection, so a missing row is a
    // broken assumption and not bad input.
    if (!st.step()) throw std::logic_error("a note just written is missing");
    return read_note(store::Row(st));
}

}  // namespace

std::vector<Note> notes_of_case(store::Connection& c, std::int64_t case_id) {
    // The id settles the order of notes that share a created_at, newest first.
    auto st = c.prepare(std::string("SELECT ") + kNoteColumns +
                        " FROM case_notes WHERE case_id = ? ORDER BY created_at DESC, id DESC");
    st.bind(1, case_id);
    const store::Row row(st);
    std::vector<Note> out;
    while (st.step()) out.push_back(read_note(row));
    return out;
}

AddedNote add_note(store::Connection& c, const NewNote& n) {
    // Covers the lookup and the insert together. The early return below leaves without a commit,
    // having written nothing.
    store::Transaction tx(c);
    // Typed notes carry no source ids and skip the lookup, so the same text sent twice makes two
    // notes.
    if (n.source_conversation_id && n.source_message_id) {
        auto existing = c.prepare(
            "SELECT id FROM case_notes WHERE case_id = ? AND source_conversation_id = ? AND "
            "source_message_id = ?");
        existing.bind_all(n.case_id, *n.source_conversation_id, *n.source_message_id);
        if (existing.step()) {
            const auto id = existing.get_int(0);
            return {note_by_id(c, id), false};
        }
    }
    // created_by is bound twice, first to find the colour and then for its own column. The colour
    // is copied into the row, so a later change to the user leaves this note as it was; a user not
    // found gives null.
    c.prepare(
         "INSERT INTO case_notes (case_id, content, tag, author, author_color, created_by, "
         "source_conversation_id, source_message_id, created_at) "
         "VALUES (?, ?, ?, ?, (SELECT color FROM users WHERE id = ?), ?, ?, ?, ?)")
        .bind_all(n.case_id, n.content, n.tag, n.author, n.created_by, n.created_by,
                  n.source_conversation_id, n.source_message_id, store::now_iso())
        .run();
    const auto id = c.last_insert_id();
    tx.commit();
    return {note_by_id(c, id), true};
}

}  // namespace merid::server::notes
