#pragma once
// A stored conversation as its owner reads it back: the questions and answers in order.

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http/message.hpp"
#include "store/database.hpp"
#include "util/result.hpp"

namespace merid::server::chat {

struct ConversationMessage {
    std::string id;
    std::string role;  // user | assistant
    std::string content;
    std::optional<std::string> model;           // the answer's writer; none for a question
    boost::json::value citations;               // as stored with the answer
    std::optional<boost::json::value> receipt;  // the answer's receipt; none for a question
};

struct Conversation {
    std::string id;
    std::vector<ConversationMessage> messages;
};

// `model` and `receipt` are JSON null when absent.
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const ConversationMessage& m);
// {conversation_id, messages}
void tag_invoke(boost::json::value_from_tag, boost::json::value& jv, const Conversation& c);

// True when the conversation exists, belongs to `who`, and its case (if it had one) is one
// `who` may still see. Read again at every use: losing a case loses its conversations.
bool may_read_conversation(store::Connection& c, const http::Principal& who, const std::string& id);

// The conversation as `who` may read it now; NotFound unless `may_read_conversation`. What it
// drew from documents `who` can no longer see is withheld: their citations and receipt entries
// are dropped, and a line of an answer that quotes one is replaced by a notice.
Result<Conversation> load_conversation(store::Connection& c, const http::Principal& who,
                                       const std::string& id);

}  // namespace merid::server::chat
