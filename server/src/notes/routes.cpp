/*
 * Handles the creation of a case note, either typed or promoted from an assistant answer. The body
 * is checked field by field into a NewNote before a connection is leased; then the case is
 * resolved for the caller, a promotion is checked against its source, and the note is stored. That
 * order matters, because add_note relies on its caller for the access check.
 */
#include "notes/routes.hpp"

#include "auth/access.hpp"
#include "chat/promotion.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "notes/store.hpp"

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

// Reads one optional source id: absent gives nullopt, and anything but a lower-case version 4 UUID
// ends in 422.
std::optional<std::string> source_id(const json::object& body, const char* key) {
    auto v = http::optional_string(body, key);
    if (!v) return std::nullopt;
    if (!http::is_uuid_v4(*v)) {
        http::fail(422, std::string("`") + key + "` must be a lower-case UUID.");
    }
    return v;
}

Response create(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    NewNote n;
    n.content = trimmed(http::require_string(body, "content"));
    if (n.content.empty()) http::fail(422, "The note is empty.");
    if (n.content.size() > kMaxContent) http::fail(422, "The note is too long.");
    n.tag = http::optional_string(body, "tag");
    // An empty tag means no tag, so it is cleared before the list of allowed tags is applied.
    if (n.tag && n.tag->empty()) n.tag.reset();
    if (n.tag && *n.tag != "strategy" && *n.tag != "coverage" && *n.tag != "discovery" &&
        *n.tag != "settlement" && *n.tag != "alert") {
        http::fail(422, "`tag` must be strategy, coverage, discovery, settlement, alert or null.");
    }
    n.author = trimmed(http::optional_string(body, "author").value_or(""));
    // A missing or blank author becomes "Unknown". The name is display text from the request; the
    // user recorded in created_by comes from the session's principal.
    if (n.author.empty()) n.author = "Unknown";
    if (n.author.size() > kMaxAuthor) http::fail(422, "The author name is too long.");
    n.source_conversation_id = source_id(body, "source_conversation_id");
    n.source_message_id = source_id(body, "source_message_id");
    // One id without the other is refused here, which lets the code below test only the
    // conversation id and dereference both.
    if (n.source_conversation_id.has_value() != n.source_message_id.has_value()) {
        http::fail(422, "Promotion requires both source ids or neither");
    }
    n.created_by = req.principal->user_id;

    auto conn = s.db->lease();
    n.case_id = auth::visible_case_id(*conn, req);
    if (n.source_conversation_id) {
        // Runs before add_note so that a rejected promotion stores nothing. It is given the
        // trimmed content, the same text that would be stored.
        http::take(
            chat::check_promotion(*conn, *req.principal, n.case_id,
                                  {*n.source_conversation_id, *n.source_message_id, n.content}));
    }
    const auto added = add_note(*conn, n);
    // Promoting the same answer to the same case again returns the existing note with 200 instead
    // of 201.
    return http::json_reply(added.created ? 201 : 200, added.note);
}

}  // namespace

void register_note_routes(http::Router& r, app::Services& s) {
    r.add(http::Method::Post, "/api/cases/{case_id}/notes",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case),
          [&s](Request& req) { return create(s, req); });
}

}  // namespace merid::server::notes
