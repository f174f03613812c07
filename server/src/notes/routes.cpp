#include "notes/routes.hpp"

#include "auth/access.hpp"
#include "cases/detail.hpp"
#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::notes {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr size_t kMaxContent = 100000;
constexpr size_t kMaxAuthor = 200;

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::optional<std::string> source_id(const json::object& body, const char* key) {
    auto v = http::optional_string(body, key);
    if (!v) return std::nullopt;
    if (!http::is_uuid_v4(*v))
        http::fail(422, std::string("`") + key + "` must be a lower-case UUID.");
    return v;
}

Response create(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    const auto content = trimmed(http::require_string(body, "content"));
    if (content.empty()) http::fail(422, "The note is empty.");
    if (content.size() > kMaxContent) http::fail(422, "The note is too long.");
    auto tag = http::optional_string(body, "tag");
    if (tag && tag->empty()) tag.reset();
    if (tag && *tag != "strategy" && *tag != "coverage" && *tag != "discovery" &&
        *tag != "settlement" && *tag != "alert") {
        http::fail(422, "`tag` must be strategy, coverage, discovery, settlement, alert or null.");
    }
    auto author = trimmed(http::optional_string(body, "author").value_or(""));
    if (author.empty()) author = "Unknown";
    if (author.size() > kMaxAuthor) http::fail(422, "The author name is too long.");
    const auto conversation = source_id(body, "source_conversation_id");
    const auto message = source_id(body, "source_message_id");
    if (conversation.has_value() != message.has_value()) {
        http::fail(422, "Promotion requires both source ids or neither");
    }

    auto conn = s.db->lease();
    const auto case_id = auth::visible_case_id(*conn, req);
    store::Transaction tx(*conn);
    if (conversation) {
        auto existing = conn->prepare(
            "SELECT id FROM case_notes WHERE case_id = ? AND source_conversation_id = ? AND "
            "source_message_id = ?");
        existing.bind_all(case_id, *conversation, *message);
        if (existing.step()) {
            const auto id = existing.get_int(0);
            return http::json_response(200, json::serialize(cases::note_record(*conn, id)));
        }
    }
    conn->prepare(
            "INSERT INTO case_notes (case_id, content, tag, author, author_color, created_by, "
            "source_conversation_id, source_message_id, created_at) "
            "VALUES (?, ?, ?, ?, (SELECT color FROM users WHERE id = ?), ?, ?, ?, ?)")
        .bind_all(case_id, content, tag, author, req.principal->user_id, req.principal->user_id,
                  conversation, message, store::now_iso())
        .run();
    const auto id = conn->last_insert_id();
    tx.commit();
    return http::json_response(201, json::serialize(cases::note_record(*conn, id)));
}

}  // namespace

void register_note_routes(http::Router& r, app::Services& s) {
    r.add(http::Method::Post, "/api/cases/{case_id}/notes",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case),
          [&s](Request& req) { return create(s, req); });
}

}  // namespace merid::server::notes
