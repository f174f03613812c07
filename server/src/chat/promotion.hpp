#pragma once
// Whether a case note may claim to be a promoted answer: the answer must be the promoting
// user's own, about this case, and the note's text must be that answer (or a part of it).

#include <cstdint>
#include <string>

#include "http/message.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::chat {

struct Promotion {
    std::string conversation_id;
    std::string message_id;
    std::string content;  // the note: the answer's text, then optionally "\n---\n" and a disclosure
};

// Invalid, with a detail the caller can act on, unless `who` may promote that answer to the
// note of `case_id` with this content.
Result<void> check_promotion(store::Connection& c, const http::Principal& who, std::int64_t case_id,
                             const Promotion& p);

}  // namespace merid::server::chat
