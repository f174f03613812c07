#pragma once
// Citations of an answer a model wrote from the retrieved passages: every "[Doc #12 ch.3 p.4]"
// mention that names a passage the model was given becomes a citation of the passage sentence
// that best supports the claim it follows. Mentions of anything else cite nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "chat/compose.hpp"

namespace merid::server::chat {

struct Mention {
    std::int64_t document_id = 0;
    int chunk_index = -1;  // -1: not given
    int page = -1;
    std::size_t run_start = 0;  // byte offset of the "[" of its run
};

// Mentions in the order they appear, read the way the interface reads them.
std::vector<Mention> find_mentions(const std::string& text);

Composed cite_answer(const std::string& answer, const ComposeInput& in);

}  // namespace merid::server::chat
