#include "chat/store.hpp"

#include "store/row.hpp"
#include "util/crypto.hpp"

namespace merid::server::chat {

namespace json = boost::json;

std::optional<ConversationHead> conversation_head(store::Connection& c, const std::string& id) {
    auto st = c.prepare("SELECT user_id, case_id, scope FROM chat_conversations WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    return ConversationHead{row.integer("user_id"), row.opt_integer("case_id"), row.text("scope")};
}

std::pair<std::string, std::string> store_turn(store::Connection& c, const StoredTurn& t) {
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
    const auto next = seq.get_int(0) + 1;
    seq.reset();
    auto insert = c.prepare(
        "INSERT INTO chat_messages (id, conversation_id, seq, role, content, model, route, "
        "citations_json, receipt_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert
        .bind_all(util::uuid_v4(), conversation, next, "user", t.question, store::Null{},
                  store::Null{}, "[]", store::Null{}, now)
        .run();
    insert.reset();
    const auto answer_id = util::uuid_v4();
    insert
        .bind_all(answer_id, conversation, next + 1, "assistant", t.answer, t.model, t.route,
                  t.citations_json, t.receipt_json, now)
        .run();
    tx.commit();
    return {conversation, answer_id};
}

std::vector<ConversationMessage> conversation_messages(store::Connection& c,
                                                       const std::string& id) {
    auto st = c.prepare(
        "SELECT id, role, content, model, citations_json, receipt_json FROM chat_messages "
        "WHERE conversation_id = ? ORDER BY seq");
    st.bind(1, id);
    std::vector<ConversationMessage> out;
    while (st.step()) {
        ConversationMessage m;
        m.id = st.get_text(0);
        m.role = st.get_text(1);
        m.content = st.get_text(2);
        m.model = st.get_opt_text(3);
        m.citations = json::parse(st.get_text(4));
        if (!st.is_null(5)) m.receipt = json::parse(st.get_text(5));
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<Directive> active_directives(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT id, directive_type, priority, title, description FROM oralis_directives "
        "WHERE case_id = ? AND is_active = 1 ORDER BY id");
    st.bind(1, case_id);
    std::vector<Directive> out;
    while (st.step()) {
        Directive d;
        d.id = st.get_int(0);
        d.directive_type = st.get_text(1);
        d.priority = st.get_text(2);
        d.title = st.get_text(3);
        d.description = st.get_text(4);
        out.push_back(std::move(d));
    }
    return out;
}

std::optional<CaseFacts> case_facts(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT assigned_judge, county FROM cases WHERE id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    return CaseFacts{st.get_opt_text(0), st.get_opt_text(1)};
}

std::optional<std::string> claimant_name(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT claimant_name FROM cases WHERE id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    return st.get_opt_text(0);
}

std::optional<std::string> other_carrier(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT carrier FROM coverages WHERE case_id = ? AND coverage_basis != 'named_insured' "
        "AND carrier IS NOT NULL LIMIT 1");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

}  // namespace merid::server::chat
