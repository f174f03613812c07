/*
 * Issues, lists, revokes, restores and deletes agent keys over HTTP: users handle their own
 * personal keys, administrators the keys of users and operators. The issuing handlers check the
 * requested scopes, fill a NewKey and reply through issued(). The revoking and restoring ones find
 * the key, change it and read it again, so the reply shows the stored state. Code after an
 * http::fail relies on that call not returning.
 */
#include "agents/key_routes.hpp"

#include <algorithm>

#include "agents/keys.hpp"
#include "agents/tools.hpp"
#include "auth/users_store.hpp"
#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::agents {

using http::Request;
using http::Response;
using http::Role;
namespace json = boost::json;

namespace {

constexpr const char* kKeyNotFound = "API key not found";
constexpr const char* kUserNotFound = "User not found";
constexpr std::size_t kMaxLabel = 120;

std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // Text of whitespace alone ends here; going on would call substr with npos, which throws.
    if (b == std::string::npos) return {};
    // For ` a b ` the first kept position is 1 and the last 3, so the length is 3 - 1 + 1 = 3 and
    // the inner space stays.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The label of a new key: `field` trimmed, else `fallback` (none: a label is required).
std::string label_from(const json::object& body, const char* field, const char* fallback) {
    auto it = body.find(field);
    std::string label;
    if (it != body.end() && !it->value().is_null()) {
        if (!it->value().is_string()) http::fail(422, std::string("`") + field + "` must be text.");
        label = trimmed(std::string(it->value().as_string()));
    }
    // Absent, null and blank labels all arrive here empty and take the fallback. A value of
    // another type has been refused above, even where a fallback exists.
    if (label.empty()) {
        if (!fallback) http::fail(422, std::string("`") + field + "` must not be empty.");
        label = fallback;
    }
    if (label.size() > kMaxLabel) {
        http::fail(422, std::string("`") + field + "` must be at most 120 characters.");
    }
    return label;
}

// The service fixes a kind's scopes: a request may restate them but not choose others.
void check_scopes(const json::object& body, const std::string& kind) {
    auto it = body.find("scopes");
    if (it == body.end() || it->value().is_null()) return;
    const auto& want = scopes_for(kind);
    if (!it->value().is_array()) http::fail(422, "`scopes` must be a list of text.");
    std::vector<std::string> got;
    for (const auto& v : it->value().as_array()) {
        if (!v.is_string()) http::fail(422, "`scopes` must be a list of text.");
        got.emplace_back(v.as_string());
    }
    // Both sides are sorted, so the order of the request does not matter, but a scope given twice
    // makes the lists differ and is refused. `want` keeps its own order for the message.
    auto sorted_want = want;
    std::sort(got.begin(), got.end());
    std::sort(sorted_want.begin(), sorted_want.end());
    if (got != sorted_want) {
        std::string list;
        for (const auto& s : want) list += (list.empty() ? "" : ", ") + s;
        http::fail(422, "This kind of key carries exactly the scopes " + list + ".");
    }
}

json::object list_body(const std::vector<KeyRow>& keys) {
    json::array out;
    for (const auto& k : keys) out.push_back(credential_json(k));
    json::object body;
    body["credentials"] = std::move(out);
    return body;
}

// Replies with 201 and the token itself, which the gateway later looks up by its hash.
Response issued(app::Services& s, const Issued& i) {
    json::object body;
    body["token"] = i.token;
    body["credential"] = credential_json(i.key);
    body["connection"] = connection_json(s, i.token, i.key.scopes);
    return http::json_response(201, json::serialize(body));
}

// The fields a revocation changes, to merge into the listed record.
Response revoked_fields(const KeyRow& k) {
    json::object o;
    o["id"] = k.id;
    o["is_active"] = !k.revoked_at.has_value();
    o["revoked_at"] = k.revoked_at ? json::value(*k.revoked_at) : json::value(nullptr);
    // True only for a key switched off by the clean-up. One revoked through the routes here
    // carries the reason `manual` and cannot be restored.
    o["can_restore"] = k.revoked_reason && *k.revoked_reason == kRevokedByCleanup;
    return http::json_response(200, json::serialize(o));
}

// ---- personal keys ----

Response list_personal(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return http::json_response(
        200, json::serialize(list_body(user_keys(*conn, req.principal->user_id, kPersonal))));
}

Response issue_personal(app::Services& s, Request& req) {
    // An empty body counts as an empty object, because the label has a default. The
    // administrators' routes have none and insist on a name.
    const auto body = req.body.empty() ? json::object() : http::parse_object_body(req.body);
    check_scopes(body, kPersonal);
    NewKey k;
    k.kind = kPersonal;
    k.name = label_from(body, "label", kDefaultPersonalLabel);
    // The owner is taken from the signed-in caller and not from the body, so nobody can issue a
    // personal key for someone else.
    k.user_id = req.principal->user_id;
    k.org_id = req.principal->org_id;
    k.created_by = req.principal->user_id;
    auto conn = s.db->lease();
    return issued(s, issue_key(*conn, k));
}

Response revoke_personal(app::Services& s, Request& req) {
    const auto id = http::path_id(req, "credential_id", kKeyNotFound);
    auto conn = s.db->lease();
    const auto k = find_key(*conn, id);
    // Another user's key, or a key of another kind, gets the same 404 as a missing one. An owner
    // therefore cannot revoke a user-bound key here.
    if (!k || k->kind != kPersonal || k->user_id != req.principal->user_id) {
        http::fail(404, kKeyNotFound);
    }
    revoke_key(*conn, id, "manual");
    // Read again because `k` still holds the state from before the revocation.
    return revoked_fields(*find_key(*conn, id));
}

// ---- administration ----

auth::UserRow target_user(store::Connection& c, Request& req) {
    const auto id = http::path_id(req, "user_id", kUserNotFound);
    auto u = auth::find_user_by_id(c, id);
    // A removed account counts as missing, but an inactive one is returned, so its keys can still
    // be listed; issue_user_bound tests for activity itself.
    if (!u || u->is_removed) http::fail(404, kUserNotFound);
    return *u;
}

Response list_user_bound(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto u = target_user(*conn, req);
    return http::json_response(200, json::serialize(list_body(user_keys(*conn, u.id, kUserBound))));
}

Response issue_user_bound(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    check_scopes(body, kUserBound);
    NewKey k;
    k.kind = kUserBound;
    k.name = label_from(body, "name", nullptr);
    auto conn = s.db->lease();
    const auto u = target_user(*conn, req);
    // The gateway turns away keys whose owner is not active, so a new one would be of no use.
    if (!u.is_active) http::fail(409, "Keys cannot be issued for an inactive user.");
    k.user_id = u.id;
    k.org_id = u.org_id;
    k.created_by = req.principal->user_id;
    return issued(s, issue_key(*conn, k));
}

Response list_operator(app::Services& s, Request&) {
    auto conn = s.db->lease();
    return http::json_response(200, json::serialize(list_body(operator_keys(*conn))));
}

Response issue_operator(app::Services& s, Request& req) {
    const auto body = http::parse_object_body(req.body);
    check_scopes(body, kOperator);
    NewKey k;
    // No user_id or org_id is set, since an operator key has no owner; created_by only records who
    // issued it.
    k.kind = kOperator;
    k.name = label_from(body, "name", nullptr);
    k.created_by = req.principal->user_id;
    auto conn = s.db->lease();
    return issued(s, issue_key(*conn, k));
}

// Finds a key of any kind and any owner, so revoke_any also reaches personal keys. It belongs
// behind the administrators' routes only.
KeyRow existing_key(store::Connection& c, Request& req) {
    const auto id = http::path_id(req, "credential_id", kKeyNotFound);
    auto k = find_key(c, id);
    if (!k) http::fail(404, kKeyNotFound);
    return *k;
}

Response revoke_any(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto k = existing_key(*conn, req);
    revoke_key(*conn, k.id, "manual");
    return revoked_fields(*find_key(*conn, k.id));
}

Response restore(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto k = existing_key(*conn, req);
    // The clean-up's reason goes along as the condition for restoring. A false result is a 409 and
    // not a 404, because existing_key has already found the key.
    if (!restore_key(*conn, k.id, kRevokedByCleanup)) {
        http::fail(409, "Only keys switched off by the test key clean-up can be turned back on.");
    }
    return revoked_fields(*find_key(*conn, k.id));
}

Response remove(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto k = existing_key(*conn, req);
    // Deletion takes two steps: a key that is still in force is refused with 409 and must be
    // revoked first.
    if (!delete_revoked_key(*conn, k.id)) {
        http::fail(409, "Revoke this key before deleting it.");
    }
    return http::empty_response(204);
}

Response preview(app::Services& s, Request&) {
    auto conn = s.db->lease();
    const auto p = preview_cleanup(*conn);
    // Starts from the body of the ordinary listings, so the qualifying keys appear under
    // `credentials` there too, and adds the counts of those passed over.
    json::object body = list_body(p.qualifying);
    body["qualifying_count"] = static_cast<std::int64_t>(p.qualifying.size());
    body["skipped"] = {{"already_revoked", p.already_revoked}, {"in_use", p.in_use}};
    return http::json_response(200, json::serialize(body));
}

// Takes no ids from the request: the keys are chosen when it runs, so the count can differ from an
// earlier preview.
Response cleanup(app::Services& s, Request&) {
    auto conn = s.db->lease();
    json::object body;
    body["revoked_count"] = run_cleanup(*conn);
    return http::json_response(200, json::serialize(body));
}

}  // namespace

// The handlers capture `s` by reference, so the services must outlive the router.
void register_agent_key_routes(http::Router& r, app::Services& s) {
    (void)tools();  // a tool table at odds with data/agent-gateway.json stops the start here
    // Lets in any signed-in user; the handlers themselves narrow each call to the caller's own
    // keys.
    const auto own = http::Access::any_user(http::Scope::Caller);
    r.add(http::Method::Get, "/api/portal/credentials", own,
          [&s](Request& req) { return list_personal(s, req); });
    r.add(http::Method::Post, "/api/portal/credentials", own,
          [&s](Request& req) { return issue_personal(s, req); });
    r.add(http::Method::Post, "/api/portal/credentials/{credential_id}/revoke", own,
          [&s](Request& req) { return revoke_personal(s, req); });

    // These handlers take user and key ids from the path without an ownership test, so this rule
    // is what keeps other users out.
    const auto admin = http::Access::only({Role::Admin}, http::Scope::Operator);
    r.add(http::Method::Get, "/api/admin/mcp/users/{user_id}/credentials", admin,
          [&s](Request& req) { return list_user_bound(s, req); });
    r.add(http::Method::Post, "/api/admin/mcp/users/{user_id}/credentials", admin,
          [&s](Request& req) { return issue_user_bound(s, req); });
    // Before the `{credential_id}` routes, which would otherwise take "unused-test".
    r.add(http::Method::Get, "/api/admin/mcp/credentials/unused-test/preview", admin,
          [&s](Request& req) { return preview(s, req); });
    r.add(http::Method::Post, "/api/admin/mcp/credentials/unused-test/revoke", admin,
          [&s](Request& req) { return cleanup(s, req); });
    r.add(http::Method::Post, "/api/admin/mcp/credentials/{credential_id}/revoke", admin,
          [&s](Request& req) { return revoke_any(s, req); });
    r.add(http::Method::Post, "/api/admin/mcp/credentials/{credential_id}/restore", admin,
          [&s](Request& req) { return restore(s, req); });
    r.add(http::Method::Delete, "/api/admin/mcp/credentials/{credential_id}", admin,
          [&s](Request& req) { return remove(s, req); });
    r.add(http::Method::Get, "/api/admin/mcp/operator-credentials", admin,
          [&s](Request& req) { return list_operator(s, req); });
    r.add(http::Method::Post, "/api/admin/mcp/operator-credentials", admin,
          [&s](Request& req) { return issue_operator(s, req); });
}

}  // namespace merid::server::agents
