#include "messages/store.hpp"

#include <algorithm>

#include "auth/access.hpp"
#include "store/row_json.hpp"

namespace merid::server::messages {

namespace {

std::int64_t last_read(store::Connection& c, std::int64_t reader, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT last_read_message_id FROM message_read_state WHERE user_id = ? AND case_id = ?");
    st.bind_all(reader, case_id);
    return st.step() ? st.get_int(0) : 0;
}

json::array attachments_of(store::Connection& c, std::int64_t message_id) {
    auto st = c.prepare(
        "SELECT r.document_id, d.filename, d.case_id = m.case_id, d.superseded_by, d.is_dismissed "
        "FROM message_document_refs r JOIN case_messages m ON m.id = r.message_id "
        "LEFT JOIN documents d ON d.id = r.document_id WHERE r.message_id = ? ORDER BY r.position");
    st.bind(1, message_id);
    json::array out;
    while (st.step()) {
        json::object a;
        a["document_id"] = st.get_int(0);
        a["filename"] = st.is_null(1) ? std::string("Document ") + std::to_string(st.get_int(0))
                                      : st.get_text(1);
        if (st.is_null(2) || st.get_int(2) == 0 || st.get_int(4) != 0) {
            a["status"] = "removed";
        } else if (!st.is_null(3)) {
            a["status"] = "superseded";
        } else {
            a["status"] = "referenced";
        }
        a["error"] = nullptr;
        out.emplace_back(std::move(a));
    }
    return out;
}

constexpr const char* kMessageColumns =
    "m.id, m.case_id, m.author_id, coalesce(u.full_name, ''), coalesce(u.email, ''), "
    "u.color, m.body, m.source, m.created_at, m.reply_to_message_id";

json::object message_from(store::Connection& c, const store::Statement& st, std::int64_t reader,
                          std::int64_t read_up_to) {
    json::object o;
    const auto id = st.get_int(0);
    o["kind"] = "message";
    o["id"] = id;
    const bool own = !st.is_null(2) && st.get_int(2) == reader;
    o["unread"] = !own && id > read_up_to;
    json::object author;
    author["name"] = st.get_text(3);
    author["email"] = st.get_text(4);
    author["color"] = store::text_or_null(st, 5);
    o["author"] = std::move(author);
    o["at"] = st.get_text(8);
    o["body"] = st.get_text(6);
    o["attachments"] = attachments_of(c, id);
    o["source"] = st.get_text(7);
    o["reply_to_message_id"] = store::int_or_null(st, 9);
    return o;
}

}  // namespace

json::object read_thread(store::Connection& c, std::int64_t reader, std::int64_t case_id,
                         std::int64_t limit) {
    const auto read_up_to = last_read(c, reader, case_id);
    // The newest `limit` entries across both kinds, by time then insertion.
    auto st = c.prepare(
        "SELECT kind, id, at FROM ("
        " SELECT 'message' AS kind, id, created_at AS at FROM case_messages WHERE case_id = ?"
        " UNION ALL"
        " SELECT 'event' AS kind, id, at FROM case_events WHERE case_id = ?"
        ") ORDER BY at DESC, kind DESC, id DESC LIMIT ?");
    st.bind_all(case_id, case_id, limit);
    std::vector<std::pair<bool, std::int64_t>> picked;
    while (st.step()) picked.emplace_back(st.get_text(0) == "message", st.get_int(1));
    std::reverse(picked.begin(), picked.end());

    json::array entries;
    entries.reserve(picked.size());
    for (const auto& [is_message, id] : picked) {
        if (is_message) {
            auto m = c.prepare(std::string("SELECT ") + kMessageColumns +
                               " FROM case_messages m LEFT JOIN users u ON u.id = m.author_id "
                               "WHERE m.id = ?");
            m.bind(1, id);
            if (m.step()) entries.emplace_back(message_from(c, m, reader, read_up_to));
        } else {
            auto e =
                c.prepare("SELECT event_type, ref_id, label, at FROM case_events WHERE id = ?");
            e.bind(1, id);
            if (!e.step()) continue;
            json::object o;
            o["kind"] = "event";
            o["id"] = id;
            o["event_type"] = e.get_text(0);
            o["ref_id"] = store::text_or_null(e, 1);
            o["label"] = e.get_text(2);
            o["at"] = e.get_text(3);
            entries.emplace_back(std::move(o));
        }
    }
    json::object thread;
    thread["case_id"] = case_id;
    thread["entries"] = std::move(entries);
    return thread;
}

json::object message_entry(store::Connection& c, std::int64_t reader, std::int64_t message_id) {
    auto m = c.prepare(std::string("SELECT ") + kMessageColumns +
                       " FROM case_messages m LEFT JOIN users u ON u.id = m.author_id "
                       "WHERE m.id = ?");
    m.bind(1, message_id);
    if (!m.step()) return {};
    const auto case_id = m.get_int(1);
    return message_from(c, m, reader, last_read(c, reader, case_id));
}

PostResult post_message(store::Connection& c, std::int64_t author, std::int64_t case_id,
                        const NewMessage& m) {
    store::Transaction tx(c);
    if (m.client_key) {
        auto st = c.prepare(
            "SELECT id FROM case_messages WHERE case_id = ? AND author_id = ? AND client_key = ?");
        st.bind_all(case_id, author, *m.client_key);
        if (st.step()) return {st.get_int(0), false};
    }
    if (m.reply_to_message_id) {
        auto st = c.prepare("SELECT 1 FROM case_messages WHERE id = ? AND case_id = ?");
        st.bind_all(*m.reply_to_message_id, case_id);
        if (!st.step()) http::fail(422, "The message replied to is not in this case's thread.");
    }
    for (auto doc : m.document_references) {
        auto st = c.prepare("SELECT 1 FROM documents WHERE id = ? AND case_id = ?");
        st.bind_all(doc, case_id);
        if (!st.step()) {
            http::fail(422, "Document " + std::to_string(doc) + " is not a document of this case.");
        }
    }
    c.prepare(
         "INSERT INTO case_messages (case_id, author_id, body, reply_to_message_id, client_key, "
         "source, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind_all(case_id, author, m.body, m.reply_to_message_id, m.client_key, m.source,
                  store::now_iso())
        .run();
    const auto id = c.last_insert_id();
    auto ref = c.prepare(
        "INSERT INTO message_document_refs (message_id, document_id, position) VALUES (?, ?, ?)");
    for (size_t i = 0; i < m.document_references.size(); ++i) {
        ref.bind_all(id, m.document_references[i], static_cast<std::int64_t>(i)).run();
        ref.reset();
    }
    tx.commit();
    return {id, true};
}

std::int64_t mark_read(store::Connection& c, std::int64_t reader, std::int64_t case_id) {
    store::Transaction tx(c);
    const auto before = last_read(c, reader, case_id);
    auto st = c.prepare(
        "SELECT coalesce(max(id), 0), "
        "count(CASE WHEN id > ? AND (author_id IS NULL OR author_id != ?) THEN 1 END) "
        "FROM case_messages WHERE case_id = ?");
    st.bind_all(before, reader, case_id);
    st.step();
    const auto newest = st.get_int(0);
    const auto unread = st.get_int(1);
    if (newest > before) {
        c.prepare(
             "INSERT INTO message_read_state (user_id, case_id, last_read_message_id) "
             "VALUES (?, ?, ?) ON CONFLICT(user_id, case_id) DO UPDATE SET "
             "last_read_message_id = max(last_read_message_id, excluded.last_read_message_id)")
            .bind_all(reader, case_id, newest)
            .run();
    }
    tx.commit();
    return unread;
}

json::object unread_counts(store::Connection& c, const http::Principal& who) {
    const auto scope = auth::case_scope(who);
    auto st = c.prepare(
        "SELECT m.case_id, count(*) FROM case_messages m JOIN cases c ON c.id = m.case_id "
        "LEFT JOIN message_read_state r ON r.user_id = ? AND r.case_id = m.case_id "
        "WHERE (m.author_id IS NULL OR m.author_id != ?) "
        "AND m.id > coalesce(r.last_read_message_id, 0) AND " +
        scope.condition + " GROUP BY m.case_id");
    st.bind_all(who.user_id, who.user_id);
    scope.bind(st, 3);
    json::object counts;
    while (st.step()) counts[std::to_string(st.get_int(0))] = st.get_int(1);
    json::object body;
    body["counts"] = std::move(counts);
    return body;
}

void record_event(store::Connection& c, std::int64_t case_id, const std::string& event_type,
                  const std::string& ref_id, const std::string& label,
                  std::optional<std::int64_t> actor_id, std::optional<std::string> at) {
    c.prepare(
         "INSERT INTO case_events (case_id, event_type, ref_id, label, actor_id, at) "
         "VALUES (?, ?, ?, ?, ?, ?)")
        .bind_all(case_id, event_type, ref_id, label, actor_id, at ? *at : store::now_iso())
        .run();
}

}  // namespace merid::server::messages
