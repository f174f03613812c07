#pragma once
// Case notes in the store. Callers check case access first.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notes/note.hpp"
#include "store/database.hpp"

namespace merid::server::notes {

struct NewNote {
    std::int64_t case_id = 0;
    std::string content;
    std::optional<std::string> tag;
    std::string author;
    std::int64_t created_by = 0;  // the author's colour is taken from this user
    std::optional<std::string> source_conversation_id;  // both source ids or neither
    std::optional<std::string> source_message_id;
};

struct AddedNote {
    Note note;
    bool created = false;  // false: this answer was already promoted to this case
};

// The case's notes, newest first.
std::vector<Note> notes_of_case(store::Connection& c, std::int64_t case_id);

// Stores the note, or returns the note already promoted from the same answer to the same case.
AddedNote add_note(store::Connection& c, const NewNote& n);

}  // namespace merid::server::notes
