/*
 * Flattens a finished answer, its request and its scope into one stored turn. Citations and
 * receipt are serialized to text here, before store_turn writes the turn and returns the ids of
 * the conversation and message.
 */
#include "chat/persist.hpp"

#include "chat/store.hpp"

namespace merid::server::chat {

namespace json = boost::json;

StoredAnswer persist_turn(store::Connection& c, const http::Principal& who, const ChatRequest& r,
                          const ResolvedScope& scope, const Written& written,
                          const Receipt& receipt) {
    StoredTurn turn;
    turn.conversation_id = r.conversation_id;
    turn.user_id = who.user_id;
    turn.case_id = scope.case_id;
    turn.scope = scope.response_scope;
    turn.question = r.query;
    turn.answer = written.composed.markdown;
    // Model and route come from the written result, not from the request, so the stored turn names
    // what the writer reported.
    turn.model = written.model;
    turn.route = written.route;
    turn.citations_json = json::serialize(json::value_from(written.composed.citations));
    turn.receipt_json = json::serialize(json::value_from(receipt));
    auto [conversation_id, message_id] = store_turn(c, turn);
    return {std::move(conversation_id), std::move(message_id)};
}

}  // namespace merid::server::chat
