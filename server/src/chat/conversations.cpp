/*
 * Writes question-and-answer turns to the database and reads them back as JSON. store_turn creates
 * or touches the conversation row, then adds two message rows with consecutive sequence numbers,
 * all within one transaction. load_conversation orders by those numbers and parses the citations
 * and receipts that store_turn serialized, so the two must agree on the stored format.
 */
#include "chat/conversations.hpp"

#include "store/row_json.hpp"
#include "util/crypto.hpp"

namespace merid::server::chat {

namespace json = boost::json;

bool owns_conversation(store::Connection& c, const std::string& id, std::int64_t user_id) {
    auto st = c.prepare("SELECT 1 FROM chat_conversations WHERE id = ? AND user_id = ?");
    st.bind_all(id, user_id);
    return st.step();
}

std::pair<std::string, std::string> store_turn(store::Connection& c, const StoredTurn& t) {
    // Covers the conversation row and both messages, so that a question is not committed without
    // its answer.
    store::Transaction tx(c);
    const auto now = store::now_iso();
    std::string conversation = t.conversation_id;
    if (conversation.empty()) {
        conversation = util::uuid_v4();
        auto title = t.question.substr(0, 120);
        c.prepare(
             "INSERT INTO chat_conversations (id, user_id, case_id, scope, title, created_at, "
             "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .bind_all(conversation, t.user_id, t.case_id, t.scope, title, now, now)
            .run();
    } else {
        c.prepare("UPDATE chat_conversations SET updated_at = ? WHERE id = ?")
            .bind_all(now, conversation)
            .run();
    }
    auto seq =
        c.prepare("SELECT coalesce(max(seq), 0) FROM chat_messages WHERE conversation_id = ?");
    seq.bind(1, conversation);
    seq.step();
    // coalesce turns the empty conversation's null maximum into 0, so a first turn takes 1 and 2
    // and the second 3 and 4. Reading the maximum inside the transaction keeps it tied to the
    // inserts that use it.
    const auto next = seq.get_int(0) + 1;
    seq.reset();
    auto insert = c.prepare(
        "INSERT INTO chat_messages (id, conversation_id, seq, role, content, model, route, "
        "citations_json, receipt_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A question has no model, route or receipt, but its citations are "[]" rather than null
    // because load_conversation parses that column for every row.
    insert
        .bind_all(util::uuid_v4(), conversation, next, "user", t.question, store::Null{},
                  store::Null{}, "[]", store::Null{}, now)
        .run();
    // The same statement is bound again for the answer, so it has to be reset first.
    insert.reset();
    const auto answer_id = util::uuid_v4();
    insert
        .bind_all(answer_id, conversation, next + 1, "assistant", t.answer, t.model, t.route,
                  json::serialize(t.citations), json::serialize(t.receipt), now)
        .run();
    tx.commit();
    return {conversation, answer_id};
}

std::optional<json::object> load_conversation(store::Connection& c, const std::string& id,
                                              std::int64_t user_id) {
    if (!owns_conversation(c, id, user_id)) return std::nullopt;
    auto st = c.prepare(
        "SELECT id, role, content, model, citations_json, receipt_json FROM chat_messages "
        "WHERE conversation_id = ? ORDER BY seq");
    st.bind(1, id);
    json::array messages;
    while (st.step()) {
        json::object m;
        m["id"] = st.get_text(0);
        m["role"] = st.get_text(1);
        m["content"] = st.get_text(2);
        m["model"] = store::text_or_null(st, 3);
        m["citations"] = json::parse(st.get_text(4));
        // Questions are stored with a null receipt, which must not reach the parser.
        m["receipt"] = st.is_null(5) ? json::value(nullptr) : json::parse(st.get_text(5));
        messages.emplace_back(std::move(m));
    }
    json::object out;
    out["conversation_id"] = id;
    out["messages"] = std::move(messages);
    return out;
}

}  // namespace merid::server::chat
