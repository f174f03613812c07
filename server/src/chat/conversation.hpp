#pragma once
// A stored conversation as its owner reads it back: the questions and answers in order.

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <vector>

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

// The conversation when it exists and the user owns it; otherwise NotFound.
Result<Conversation> load_conversation(store::Connection& c, const std::string& id,
                                       std::int64_t user_id);

}  // namespace merid::server::chat
