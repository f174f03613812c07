/*
 * Reads and writes the stored side of the assistant: conversations with their messages, and the
 * case facts, directives and open items kept beside them. store_turn writes a question and its
 * answer as a pair, and conversation_messages reads them back in `seq` order. The two readers of
 * whole case records share one column list and one row mapper. Functions given an id leave the
 * access decision to their caller, while visible_case_records filters by the asker itself.
 */
#include "chat/store.hpp"

#include "auth/access.hpp"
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

// One transaction covers the conversation row and both messages. An empty conversation_id starts a
// new conversation; a given one is used as it stands, which in the chat stream comes after
// resolve_scope has checked that the asker may read it. Returns the conversation's id, then the
// answer's.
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
    // Without messages the maximum reads as 0, so the first question gets 1 and its answer 2;
    // after two turns it is 4, and the next pair gets 5 and 6.
    const auto next = seq.get_int(0) + 1;
    seq.reset();
    auto insert = c.prepare(
        "INSERT INTO chat_messages (id, conversation_id, seq, role, content, model, route, "
        "citations_json, receipt_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A question has no model, route or receipt, but its citations are an empty array and not
    // NULL, because conversation_messages parses that column in every row.
    insert
        .bind_all(util::uuid_v4(), conversation, next, "user", t.question, store::Null{},
                  store::Null{}, "[]", store::Null{}, now)
        .run();
    // SQLite takes new bindings only once a stepped statement has been reset.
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
    // nullopt means there is no such case; a case with neither judge nor county on record still
    // gives a CaseFacts.
    if (!st.step()) return std::nullopt;
    return CaseFacts{st.get_opt_text(0), st.get_opt_text(1)};
}

std::optional<std::string> claimant_name(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare("SELECT claimant_name FROM cases WHERE id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    // An unset name gives the same nullopt as a missing case, so callers cannot tell the two
    // apart.
    return st.get_opt_text(0);
}

std::optional<std::string> other_carrier(store::Connection& c, std::int64_t case_id) {
    // In SQL a comparison with NULL is not true, so a row without a coverage_basis is left out
    // along with the named_insured ones.
    auto st = c.prepare(
        "SELECT carrier FROM coverages WHERE case_id = ? AND coverage_basis != 'named_insured' "
        "AND carrier IS NOT NULL LIMIT 1");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

namespace {

// record_row reads these by position, so a column added or moved here needs the same change there.
// The prefix obliges each query to alias cases as `c`. coalesce turns NULL into an empty string,
// so an unset value and an empty one look the same in the record.
constexpr const char* kRecordColumns =
    "c.id, c.case_caption, coalesce(c.claimant_name, ''), coalesce(c.nyscef_index_number, ''), "
    "coalesce(c.court, ''), coalesce(c.county, ''), coalesce(c.assigned_judge, ''), "
    "coalesce(c.ias_part, ''), coalesce(c.case_status, ''), coalesce(c.case_stage, ''), "
    "coalesce(c.next_appearance, ''), coalesce(c.trial_date, ''), coalesce(c.accident_date, ''), "
    "coalesce(c.employer, ''), coalesce(c.plaintiff_employer, ''), coalesce(c.defense_firm, ''), "
    "coalesce(c.operating_entity, ''), c.is_priority";

CaseRecord record_row(const store::Statement& st) {
    CaseRecord r;
    r.id = st.get_int(0);
    std::string* fields[] = {&r.caption,      &r.claimant,
                             &r.index_number, &r.court,
                             &r.county,       &r.judge,
                             &r.ias_part,     &r.status,
                             &r.stage,        &r.next_appearance,
                             &r.trial_date,   &r.accident_date,
                             &r.employer,     &r.plaintiff_employer,
                             &r.defense_firm, &r.operating_entity};
    // The sixteen text fields fill columns 1 to 16 in array order, which leaves `col` at 17,
    // is_priority.
    int col = 1;
    for (auto* f : fields) *f = st.get_text(col++);
    r.is_priority = st.get_int(col) != 0;
    return r;
}

}  // namespace

std::optional<CaseRecord> case_record_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(std::string("SELECT ") + kRecordColumns + " FROM cases c WHERE c.id = ?");
    st.bind(1, case_id);
    if (!st.step()) return std::nullopt;
    auto r = record_row(st);
    auto corr = c.prepare(
        "SELECT f.field, f.at, coalesce(u.full_name, u.email, ''), f.source_document_id "
        "FROM case_field_corrections f LEFT JOIN users u ON u.id = f.user_id "
        "WHERE f.case_id = ? ORDER BY f.at, f.id");
    corr.bind(1, case_id);
    // Rows come oldest first and each overwrites its field's entry, so the latest correction
    // stays, with `id` settling equal times. The LEFT JOIN keeps a correction whose user is not
    // found, with an empty name.
    while (corr.step()) {
        FieldCorrection fc{corr.get_text(1), corr.get_text(2), std::nullopt};
        if (corr.get_opt_text(3)) fc.source_document_id = corr.get_int(3);
        r.corrections[corr.get_text(0)] = std::move(fc);
    }
    return r;
}

std::vector<CaseRecord> visible_case_records(store::Connection& c, const http::Principal& who) {
    const auto scope = auth::case_scope(who);
    // The scope's placeholders come first in the statement, so its binding starts at 1; one added
    // ahead of them would shift it. Unlike case_record_of, this does not load corrections.
    auto st = c.prepare(std::string("SELECT ") + kRecordColumns + " FROM cases c WHERE " +
                        scope.condition + " AND c.is_skeleton = 0 ORDER BY c.id");
    scope.bind(st, 1);
    std::vector<CaseRecord> out;
    while (st.step()) out.push_back(record_row(st));
    return out;
}

std::vector<OpenItem> open_action_items(store::Connection& c, std::int64_t case_id) {
    // `deadline IS NULL` is 0 for dated items and 1 for undated ones, so undated items come last;
    // SQLite would otherwise sort NULL first.
    auto st = c.prepare(
        "SELECT action, coalesce(priority, ''), deadline FROM action_items "
        "WHERE case_id = ? AND status = 'open' "
        "ORDER BY deadline IS NULL, deadline, id");
    st.bind(1, case_id);
    std::vector<OpenItem> out;
    while (st.step()) out.push_back({st.get_text(0), st.get_text(1), st.get_opt_text(2)});
    return out;
}

}  // namespace merid::server::chat
