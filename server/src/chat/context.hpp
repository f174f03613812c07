#pragma once
// The passages an answer is written from: the scope's best matches for the question, plus what
// each armed silo finds in its own material within the scope.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chat/compose.hpp"
#include "chat/events.hpp"
#include "chat/request.hpp"
#include "chat/retrieve.hpp"
#include "chat/scope.hpp"

namespace merid::server::chat {

struct Context {
    std::vector<std::string> terms;       // the question's terms, then the words added for them
    std::vector<Candidate> passages;      // best first, then the silos' finds
    std::vector<std::string> silos_used;  // names of the silos searched
    std::int64_t context_tokens = 0;      // an estimate of the passages' size
};

// Retrieves the passages, telling the asker about each silo search as `silo_activity` events;
// nothing when the asker left.
std::optional<Context> gather_context(store::Connection& c, const http::Principal& who,
                                      const ChatRequest& r, const ResolvedScope& scope,
                                      EventSink& sink);

// What a writer answers from: the question, the passages and the facts of their documents;
// for a question about one case the direct answer its facts and record give, and for a list
// across the portfolio one cited line per matching case the asker sees.
ComposeInput compose_input(store::Connection& c, const http::Principal& who, const ChatRequest& r,
                           const ResolvedScope& scope, const Context& context);

}  // namespace merid::server::chat
