#pragma once
// One question answered within its resolved scope: passages retrieved, the answer written and
// streamed as events, corrections the citations support proposed, the turn stored, and a final
// `done` event with the citations and the receipt.

#include "app/services.hpp"
#include "chat/events.hpp"
#include "chat/request.hpp"
#include "chat/scope.hpp"

namespace merid::server::chat {

struct AnswerOptions {
    int token_pace_ms = 12;  // pause between streamed pieces of the local writer
};

// Stops quietly once the asker has gone; nothing is stored then.
void answer_question(app::Services& s, const http::Principal& who, const ChatRequest& r,
                     const ResolvedScope& scope, EventSink& sink, const AnswerOptions& options);

}  // namespace merid::server::chat
