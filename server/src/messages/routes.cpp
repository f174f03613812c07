/*
 * Serves a case's message thread over HTTP: reading, posting, marking read and counting unread
 * messages. The case handlers lease a connection, resolve the case through auth::visible_case_id
 * and only then call the store, which leaves access checks to its callers; the unread count hands
 * the store the principal instead. A post is validated in full before a connection is leased, and
 * mail goes out after the lease has ended.
 */
#include "messages/routes.hpp"

#include <set>

#include "auth/access.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "messages/notify.hpp"
#include "messages/store.hpp"

namespace merid::server::messages {

using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr std::int64_t kMaxReferenceId = 2147483647;

// Strips spaces, tabs and line ends from both ends. Blank text gives an empty string, so callers
// need only test empty().
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Turns the request body into a NewMessage, or stops with 422 at the first bad field. The optional
// fields treat JSON null like a missing key.
NewMessage read_post(const json::object& o) {
    NewMessage m;
    m.body = trimmed(http::require_string(o, "body"));
    if (m.body.empty()) http::fail(422, "The message is empty.");
    if (m.body.size() > kMaxBodyChars) http::fail(422, "The message is too long.");
    if (auto it = o.find("reply_to_message_id"); it != o.end() && !it->value().is_null()) {
        // is_int64 is false for 1.0 and for numbers past the 64-bit signed range, so neither gets
        // as far as as_int64.
        if (!it->value().is_int64() || it->value().as_int64() <= 0) {
            http::fail(422, "`reply_to_message_id` must be a message id or null.");
        }
        m.reply_to_message_id = it->value().as_int64();
    }
    if (auto it = o.find("client_key"); it != o.end() && !it->value().is_null()) {
        if (!it->value().is_string()) http::fail(422, "`client_key` must be text.");
        std::string key(it->value().as_string());
        // A key with outer spaces is refused, not trimmed, so the stored key is exactly what the
        // client will send on a retry.
        if (key.empty() || key.size() > kMaxClientKey || trimmed(key) != key) {
            http::fail(422, "`client_key` must be 1 to 128 characters without surrounding spaces.");
        }
        m.client_key = std::move(key);
    }
    if (auto it = o.find("document_references"); it != o.end() && !it->value().is_null()) {
        if (!it->value().is_array()) http::fail(422, "`document_references` must be a list.");
        const auto& refs = it->value().as_array();
        // Counts the entries as sent, before duplicates are dropped: 21 copies of one id are
        // refused.
        if (refs.size() > kMaxReferences) {
            http::fail(422, "A message can cite at most 20 documents.");
        }
        std::set<std::int64_t> seen;
        for (const auto& v : refs) {
            if (!v.is_int64() || v.as_int64() <= 0 || v.as_int64() > kMaxReferenceId) {
                http::fail(422, "A document reference is not a valid document id.");
            }
            // insert().second is true only the first time an id is seen, so [5, 3, 5] becomes [5,
            // 3] in the caller's order.
            if (seen.insert(v.as_int64()).second) m.document_references.push_back(v.as_int64());
        }
    }
    return m;
}

Response thread(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    const auto limit = http::query_int(req, "limit", 200, 1, 1000);
    return http::json_reply(200, read_thread(*conn, req.principal->user_id, id, limit));
}

Response post(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    const auto m = read_post(body);
    PostResult result;
    std::int64_t case_id = 0;
    MessageEntry entry;
    {
        auto conn = s.db->lease();
        case_id = auth::visible_case_id(*conn, req);
        result = http::take(post_message(*conn, req.principal->user_id, case_id, m));
        entry = message_entry(*conn, req.principal->user_id, result.message_id);
    }
    // A repeated client key returns the earlier message with 200 and mails nobody again; a new
    // message gets 201.
    if (result.created) notify_participants(s, case_id, result.message_id);
    return http::json_reply(result.created ? 201 : 200, entry);
}

Response read(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    json::object body;
    body["case_id"] = id;
    body["marked_read"] = mark_read(*conn, req.principal->user_id, id);
    return http::json_response(200, json::serialize(body));
}

Response unread(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    json::object counts;
    for (const auto& [case_id, n] : unread_counts(*conn, *req.principal)) {
        // JSON object keys are text, so two unread messages in case 7 come out as "7": 2.
        counts[std::to_string(case_id)] = n;
    }
    json::object body;
    body["counts"] = std::move(counts);
    return http::json_response(200, json::serialize(body));
}

}  // namespace

// The handlers capture `s` by reference, so the services must outlive the router.
void register_message_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    const auto writers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    r.add(http::Method::Get, "/api/cases/{case_id}/messages", readers,
          [&s](Request& req) { return thread(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/messages", writers,
          [&s](Request& req) { return post(s, req); });
    // Marking read moves only the reader's own read position, so whoever may read the thread may.
    r.add(http::Method::Post, "/api/cases/{case_id}/messages/read", readers,
          [&s](Request& req) { return read(s, req); });
    r.add(http::Method::Get, "/api/messages/unread",
          http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Visible),
          [&s](Request& req) { return unread(s, req); });
}

}  // namespace merid::server::messages
