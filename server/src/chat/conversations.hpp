#pragma once
// Stored assistant conversations, one owner each.

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace merid::server::chat {

struct StoredTurn {
    std::string conversation_id;  // empty: start a new conversation
    std::int64_t user_id = 0;
    std::optional<std::int64_t> case_id;
    std::string scope;
    std::string question;
    std::string answer;
    std::string model;
    std::string route;
    boost::json::array citations;
    boost::json::object receipt;
};

// True when the conversation exists and belongs to the user.
bool owns_conversation(store::Connection& c, const std::string& id, std::int64_t user_id);

// Stores the question and the answer; returns (conversation id, assistant message id).
std::pair<std::string, std::string> store_turn(store::Connection& c, const StoredTurn& t);

// {messages: [...]} of a conversation the user owns, or nothing.
std::optional<boost::json::object> load_conversation(store::Connection& c, const std::string& id,
                                                     std::int64_t user_id);

}  // namespace merid::server::chat
