/*
 * Stores case threads, which mix messages with recorded events, and one read mark per user and
 * case: the highest message id read. A message is unread when its id lies above that mark and
 * someone else, or nobody, wrote it. `read_message`, `mark_read` and `unread_counts` each spell
 * out that test, so a change to one must reach the others. Apart from `unread_counts`, which
 * applies the user's case scope, these functions do not check access and leave that to the caller.
 */
#include "messages/store.hpp"

#include <algorithm>
#include <stdexcept>

#include "auth/access.hpp"
#include "store/row.hpp"

namespace merid::server::messages {

namespace {

// 0 stands for a thread never marked read, so every message id lies above it.
std::int64_t last_read(store::Connection& c, std::int64_t reader, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT last_read_message_id FROM message_read_state WHERE user_id = ? AND case_id = ?");
    st.bind_all(reader, case_id);
    return st.step() ? st.get_int(0) : 0;
}

// A reference to a document that left the case or was dismissed is removed; one replaced by a
// newer version is superseded.
std::vector<Attachment> attachments_of(store::Connection& c, std::int64_t message_id) {
    // The left join keeps references whose document row is gone. Its columns are then NULL, which
    // gives a name like "Document 12" and, through `on_case`, the status Removed.
    auto st = c.prepare(
        "SELECT r.document_id, d.filename, d.case_id = m.case_id AS on_case, d.superseded_by, "
        "d.is_dismissed FROM message_document_refs r JOIN case_messages m ON m.id = r.message_id "
        "LEFT JOIN documents d ON d.id = r.document_id WHERE r.message_id = ? ORDER BY r.position");
    st.bind(1, message_id);
    // Made once before the loop; it reads whichever row the statement stands on.
    const store::Row row(st);
    std::vector<Attachment> out;
    while (st.step()) {
        Attachment a;
        a.document_id = row.integer("document_id");
        a.filename = row.opt_text("filename").value_or("Document " + std::to_string(a.document_id));
        // Tested first, so a document that was both dismissed and superseded shows as Removed.
        if (row.is_null("on_case") || !row.flag("on_case") || row.flag("is_dismissed")) {
            a.status = Attachment::Status::Removed;
        } else if (!row.is_null("superseded_by")) {
            a.status = Attachment::Status::Superseded;
        }
        out.push_back(std::move(a));
    }
    return out;
}

// The left join on users keeps messages without an author, with empty strings for name and e-mail.
constexpr const char* kMessageSelect =
    "SELECT m.id, m.case_id, m.author_id, coalesce(u.full_name, '') AS author_name, "
    "coalesce(u.email, '') AS author_email, u.color AS author_color, m.body, m.source, "
    "m.created_at, m.reply_to_message_id "
    "FROM case_messages m LEFT JOIN users u ON u.id = m.author_id WHERE m.id = ?";

// The message of the current row; unread for `reader` unless they wrote it or read past it.
MessageEntry read_message(store::Connection& c, const store::Row& row, std::int64_t reader,
                          std::int64_t read_up_to) {
    MessageEntry m;
    m.id = row.integer("id");
    const auto author = row.opt_integer("author_id");
    // An empty author never equals `reader`, so authorless messages can be unread. With a mark of
    // 40, message 41 is unread for everyone but its writer.
    m.unread = author != reader && m.id > read_up_to;
    m.author = {row.text("author_name"), row.text("author_email"), row.opt_text("author_color")};
    m.at = row.text("created_at");
    m.body = row.text("body");
    m.attachments = attachments_of(c, m.id);
    m.source = row.text("source");
    m.reply_to_message_id = row.opt_integer("reply_to_message_id");
    return m;
}

std::optional<EventEntry> event_entry(store::Connection& c, std::int64_t event_id) {
    auto st = c.prepare("SELECT id, event_type, ref_id, label, at FROM case_events WHERE id = ?");
    st.bind(1, event_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    return EventEntry{row.integer("id"), row.text("event_type"), row.opt_text("ref_id"),
                      row.text("label"), row.text("at")};
}

}  // namespace

// Works in two passes: one query picks the kind and id of the entries to show, then each is loaded
// in full with queries of its own. The cost therefore grows with `limit`.
Thread read_thread(store::Connection& c, std::int64_t reader, std::int64_t case_id,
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
    {
        const store::Row row(st);
        while (st.step()) picked.emplace_back(row.text("kind") == "message", row.integer("id"));
    }
    // The query runs newest first so that LIMIT cuts off the old end; reversing restores reading
    // order. With entries at times 1, 2, 3 and a limit of 2 it picks 3, 2 and returns 2, 3. At
    // equal times an event ends up before a message.
    std::reverse(picked.begin(), picked.end());

    Thread thread;
    thread.case_id = case_id;
    thread.entries.reserve(picked.size());
    for (const auto& [is_message, id] : picked) {
        if (is_message) {
            auto m = c.prepare(kMessageSelect);
            m.bind(1, id);
            // The picking query and this one are separate, so a message gone in between is
            // skipped.
            if (m.step()) {
                thread.entries.emplace_back(read_message(c, store::Row(m), reader, read_up_to));
            }
        } else if (auto e = event_entry(c, id)) {
            thread.entries.emplace_back(std::move(*e));
        }
    }
    return thread;
}

// Expects an id that is known to exist, such as one from `post_message`; a missing row is a
// programming error and throws.
MessageEntry message_entry(store::Connection& c, std::int64_t reader, std::int64_t message_id) {
    auto m = c.prepare(kMessageSelect);
    m.bind(1, message_id);
    if (!m.step()) throw std::logic_error("a message just written is missing");
    const store::Row row(m);
    return read_message(c, row, reader, last_read(c, reader, row.integer("case_id")));
}

// The checks and inserts share one transaction. Each early return comes before the first insert,
// so a refused or repeated post has written nothing.
Result<PostResult> post_message(store::Connection& c, std::int64_t author, std::int64_t case_id,
                                const NewMessage& m) {
    store::Transaction tx(c);
    // Looked up before the other checks, so a retry still succeeds if a cited document has since
    // left the case. The key counts per case and author; two people may use the same one.
    if (m.client_key) {
        auto st = c.prepare(
            "SELECT id FROM case_messages WHERE case_id = ? AND author_id = ? AND client_key = ?");
        st.bind_all(case_id, author, *m.client_key);
        if (st.step()) return PostResult{st.get_int(0), false};
    }
    // A reply has to stay within its own thread, so the case id is part of the lookup.
    if (m.reply_to_message_id) {
        auto st = c.prepare("SELECT 1 FROM case_messages WHERE id = ? AND case_id = ?");
        st.bind_all(*m.reply_to_message_id, case_id);
        if (!st.step()) {
            return Error{Errc::Invalid, "The message replied to is not in this case's thread."};
        }
    }
    for (auto doc : m.document_references) {
        auto st = c.prepare("SELECT 1 FROM documents WHERE id = ? AND case_id = ?");
        st.bind_all(doc, case_id);
        if (!st.step()) {
            return Error{Errc::Invalid,
                         "Document " + std::to_string(doc) + " is not a document of this case."};
        }
    }
    c.prepare(
         "INSERT INTO case_messages (case_id, author_id, body, reply_to_message_id, client_key, "
         "source, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind_all(case_id, author, m.body, m.reply_to_message_id, m.client_key, m.source,
                  store::now_iso())
        .run();
    // Must be read before the reference rows go in, as those inserts may change the last id.
    const auto id = c.last_insert_id();
    auto ref = c.prepare(
        "INSERT INTO message_document_refs (message_id, document_id, position) VALUES (?, ?, ?)");
    // The index is stored as `position`, which `attachments_of` sorts by, so documents come back
    // in the order they were cited.
    for (size_t i = 0; i < m.document_references.size(); ++i) {
        ref.bind_all(id, m.document_references[i], static_cast<std::int64_t>(i)).run();
        // The one prepared statement serves all rows and has to be reset before it is bound again.
        ref.reset();
    }
    tx.commit();
    return PostResult{id, true};
}

// Moves the mark to the newest message and returns how many were unread before. With a mark of 40,
// an own message 41 and 42 and 43 from others, it returns 2 and the mark becomes 43.
std::int64_t mark_read(store::Connection& c, std::int64_t reader, std::int64_t case_id) {
    store::Transaction tx(c);
    const auto before = last_read(c, reader, case_id);
    // CASE without ELSE gives NULL, which count() skips. An aggregate without GROUP BY yields one
    // row even for an empty thread, so the result of step() needs no test; both values are then 0
    // and no mark is written.
    auto st = c.prepare(
        "SELECT coalesce(max(id), 0) AS newest, "
        "count(CASE WHEN id > ? AND (author_id IS NULL OR author_id != ?) THEN 1 END) AS unread "
        "FROM case_messages WHERE case_id = ?");
    st.bind_all(before, reader, case_id);
    st.step();
    const store::Row row(st);
    const auto newest = row.integer("newest");
    const auto unread = row.integer("unread");
    // The max() in the update keeps the mark from moving backwards if a higher one is already
    // stored.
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

// Cases without unread messages form no group and are absent from the result. The NULL test on the
// author is needed because NULL != ? is not true in SQL and would drop authorless messages.
std::map<std::int64_t, std::int64_t> unread_counts(store::Connection& c,
                                                   const http::Principal& who) {
    const auto scope = auth::case_scope(who);
    auto st = c.prepare(
        "SELECT m.case_id, count(*) AS unread FROM case_messages m JOIN cases c ON c.id = "
        "m.case_id "
        "LEFT JOIN message_read_state r ON r.user_id = ? AND r.case_id = m.case_id "
        "WHERE (m.author_id IS NULL OR m.author_id != ?) "
        "AND m.id > coalesce(r.last_read_message_id, 0) AND " +
        scope.condition + " GROUP BY m.case_id");
    st.bind_all(who.user_id, who.user_id);
    // The scope's condition brings its own placeholders, which come after the two user ids and so
    // start at 3. Adding a placeholder ahead of it means changing this number.
    scope.bind(st, 3);
    const store::Row row(st);
    std::map<std::int64_t, std::int64_t> counts;
    while (st.step()) counts[row.integer("case_id")] = row.integer("unread");
    return counts;
}

// Opens no transaction, so it can take part in the caller's. `read_thread` sorts events and
// messages together by time, so a given `at` must have the same form as `now_iso()`.
void record_event(store::Connection& c, std::int64_t case_id, const std::string& event_type,
                  const std::string& ref_id, const std::string& label,
                  std::optional<std::int64_t> actor_id, std::optional<std::string> at) {
    c.prepare(
         "INSERT INTO case_events (case_id, event_type, ref_id, label, actor_id, at) "
         "VALUES (?, ?, ?, ?, ?, ?)")
        .bind_all(case_id, event_type, ref_id, label, actor_id, at ? *at : store::now_iso())
        .run();
}

// The inner join means a message whose case is missing gives nothing, and `notify_participants`
// then sends no mail. A missing author only changes the name to "Someone".
std::optional<MessageForMail> message_for_mail(store::Connection& c, std::int64_t message_id) {
    auto st = c.prepare(
        "SELECT m.author_id, m.body, coalesce(u.full_name, 'Someone') AS author_name, "
        "c.case_caption FROM case_messages m JOIN cases c ON c.id = m.case_id "
        "LEFT JOIN users u ON u.id = m.author_id WHERE m.id = ?");
    st.bind(1, message_id);
    if (!st.step()) return std::nullopt;
    const store::Row row(st);
    return MessageForMail{row.opt_integer("author_id"), row.text("body"), row.text("author_name"),
                          row.text("case_caption")};
}

std::vector<Recipient> active_users_except(store::Connection& c, std::int64_t except) {
    auto st = c.prepare(
        "SELECT id, email, full_name, role, org_id FROM users WHERE is_active = 1 AND id != ?");
    st.bind(1, except);
    const store::Row row(st);
    std::vector<Recipient> out;
    while (st.step()) {
        out.push_back({row.integer("id"), row.text("email"), row.text("full_name"),
                       row.text("role"), row.opt_integer("org_id")});
    }
    return out;
}

// UNION already removes duplicates between the two halves. Without the NOT NULL filter, an
// authorless message would add an entry that is no user. Inactive users can be in the set;
// `notify_participants` leaves them out by looping over active ones.
std::set<std::int64_t> thread_participants(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT user_id FROM case_assignments WHERE case_id = ? UNION "
        "SELECT author_id FROM case_messages WHERE case_id = ? AND author_id IS NOT NULL");
    st.bind_all(case_id, case_id);
    std::set<std::int64_t> out;
    while (st.step()) out.insert(st.get_int(0));
    return out;
}

}  // namespace merid::server::messages
