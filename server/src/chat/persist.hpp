#pragma once
// Keeping an answered question: the question and the answer, with its citations and receipt, in
// the asker's conversation.

#include <string>

#include "chat/receipt.hpp"
#include "chat/request.hpp"
#include "chat/scope.hpp"
#include "chat/write.hpp"

namespace merid::server::chat {

struct StoredAnswer {
    std::string conversation_id;  // the one asked in, or the one started for the question
    std::string message_id;       // the answer's
};

StoredAnswer persist_turn(store::Connection& c, const http::Principal& who, const ChatRequest& r,
                          const ResolvedScope& scope, const Written& written,
                          const Receipt& receipt);

}  // namespace merid::server::chat
