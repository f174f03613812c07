/*
 * Loads a conversation for its owner and turns it into JSON. load_conversation checks ownership
 * before it reads the messages, and the two conversions then build the reply, the outer one
 * relying on the inner for each message.
 */
#include "chat/conversation.hpp"

#include "chat/store.hpp"

namespace merid::server::chat {

namespace json = boost::json;

void tag_invoke(json::value_from_tag, json::value& jv, const ConversationMessage& m) {
    json::object o;
    o["id"] = m.id;
    o["role"] = m.role;
    o["content"] = m.content;
    o["model"] = m.model ? json::value(json::string(*m.model)) : json::value(nullptr);
    o["citations"] = m.citations;
    o["receipt"] = m.receipt ? *m.receipt : json::value(nullptr);
    jv = std::move(o);
}

void tag_invoke(json::value_from_tag, json::value& jv, const Conversation& c) {
    json::object o;
    o["conversation_id"] = c.id;
    // value_from walks the vector and finds the message overload above by argument-dependent
    // lookup.
    o["messages"] = json::value_from(c.messages);
    jv = std::move(o);
}

Result<Conversation> load_conversation(store::Connection& c, const std::string& id,
                                       std::int64_t user_id) {
    // A missing conversation and another user's give the same error, so the reply does not reveal
    // which it was.
    if (!owns_conversation(c, id, user_id)) return Error{Errc::NotFound, "Conversation not found"};
    return Conversation{id, conversation_messages(c, id)};
}

}  // namespace merid::server::chat
