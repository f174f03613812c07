/*
 * Answers administrators' HTTP requests on firms, accounts and case grants. A typical change
 * leases a connection, opens a transaction, loads the account or firm named in the path, checks
 * the request against it, writes through the access store and commits. A refusal goes through
 * fail, which does not return, so the handler is left before its commit. Sessions ended by a
 * change are gathered in a local list and handed to s.ended_sessions only after the commit, so a
 * refused change never reports them.
 */
#include "admin/access_routes.hpp"

#include <algorithm>
#include <set>

#include "admin/access_store.hpp"
#include "agents/keys_store.hpp"
#include "auth/account_links.hpp"
#include "auth/links_store.hpp"
#include "auth/tokens_store.hpp"
#include "auth/users_store.hpp"
#include "http/errors.hpp"
#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::admin {

namespace json = boost::json;
using http::fail;
using http::Request;
using http::Response;
using http::Role;

namespace {

constexpr const char* kUserNotFound = "User not found";
constexpr const char* kFirmNotFound = "Firm not found";
constexpr const char* kLastAdmin = "At least one active administrator must remain.";
// Compared with std::string::size, so the limit counts bytes: a name in a non-Latin script reaches
// it with fewer than 200 characters.
constexpr std::size_t kMaxFirmName = 200;

// The account named by the path, when it exists and was not removed.
auth::UserRow target_user(store::Connection& c, const Request& req) {
    const auto id = http::path_id(req, "user_id", kUserNotFound);
    auto user = auth::find_user_by_id(c, id);
    // A removed account still has its row, so it has to be turned away here; callers then see the
    // same 404 as for an id that never existed.
    if (!user || user->is_removed) fail(404, kUserNotFound);
    return *user;
}

// Checks that the firm exists and hands back only its id, so an unknown firm gives a 404 instead
// of an empty grant list or grants saved for no firm.
std::int64_t target_firm(store::Connection& c, const Request& req) {
    const auto id = http::path_id(req, "firm_id", kFirmNotFound);
    if (!find_firm(c, id)) fail(404, kFirmNotFound);
    return id;
}

bool is_self(const Request& req, const auth::UserRow& u) {
    // Dereferences the principal without a check, so it may only be used by routes that require a
    // signed-in caller, as the ones registered below do.
    return req.principal->user_id == u.id;
}

// An active administrator may only stop being one while another remains.
void keep_an_administrator(store::Connection& c, const auth::UserRow& u) {
    // The count leaves out the account itself, so 0 means it is the last one and the change is
    // refused. An administrator who is already inactive passes, since losing that account takes
    // nothing from the active ones.
    if (u.role == "admin" && u.is_active && other_active_admins(c, u.id) == 0)
        fail(409, kLastAdmin);
}

// Ends the account's sessions in the store; `ended` collects them for the verifier, told once
// the change has committed.
void end_sessions(store::Connection& c, std::int64_t user_id, std::vector<std::string>& ended) {
    // Appends instead of assigning, so ids already collected in the same request are kept.
    auto more = auth::revoke_all_sessions(c, user_id);
    ended.insert(ended.end(), more.begin(), more.end());
}

// Reads the account back from the store, so the reply shows what was saved and not the row loaded
// before the change. It is called after the commit, and on the same connection.
Response directory_reply(store::Connection& c, std::int64_t user_id) {
    auto u = find_listed_user(c, user_id);
    if (!u) fail(404, kUserNotFound);
    return http::json_reply(200, *u);
}

Response list_firms_route(app::Services& s, Request&) {
    auto conn = s.db->lease();
    return http::json_reply(200, list_firms(*conn));
}

Response create_firm_route(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    auto raw = http::optional_string(body, "name").value_or("");
    const auto first = raw.find_first_not_of(" \t\r\n");
    const auto last = raw.find_last_not_of(" \t\r\n");
    // Trims both ends: "  Acme \n" has first = 2 and last = 5, so substr(2, 4) gives "Acme". A
    // name of blanks alone finds no first character and becomes empty, which the next check
    // refuses.
    const std::string name = first == std::string::npos ? "" : raw.substr(first, last - first + 1);
    if (name.empty()) fail(422, "Enter the firm's name.");
    if (name.size() > kMaxFirmName) fail(422, "That firm name is too long.");
    // The bytes are read as unsigned char because a signed char would make UTF-8 bytes from 0x80
    // up negative, and so below 0x20, refusing accented names. A tab inside the name is still
    // refused, since only the ends were trimmed.
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == 0x7f) fail(422, "A firm name cannot hold control characters.");
    }
    auto conn = s.db->lease();
    store::Transaction tx(*conn);
    // A name already in use comes back as a Conflict error in the Result; it is unwrapped here,
    // ahead of the commit.
    auto firm = http::take(create_firm(*conn, name));
    tx.commit();
    return http::json_reply(201, firm);
}

// The one change of a PATCH: exactly one of role, org_id, is_active.
Response update_user_route(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    int fields = 0;
    for (const char* key : {"role", "org_id", "is_active"}) fields += body.contains(key) ? 1 : 0;
    // Both tests are needed: the first refuses none or several of the known keys, the second
    // refuses a known key sent with an unknown one, such as role together with email, where fields
    // is 1 but the body has size 2.
    if (fields != 1 || body.size() != 1)
        fail(422, "Send exactly one of 'role', 'org_id' or 'is_active'.");

    auto conn = s.db->lease();
    store::Transaction tx(*conn);
    std::vector<std::string> ended;
    const auto u = target_user(*conn, req);

    if (body.contains("role")) {
        const auto role = http::optional_string(body, "role").value_or("");
        if (!http::parse_role(role)) fail(422, "Role must be admin, attorney, cfo or viewer.");
        // Sending the current role again changes nothing: the checks are skipped and the keys
        // stay, and the reply is the unchanged entry.
        if (role != u.role) {
            if (is_self(req, u)) fail(403, "You cannot change your own role.");
            if (u.is_system) fail(409, "The system account's role cannot be changed.");
            // Checked before the write, and only when the new role is a lesser one; promoting
            // someone to admin cannot reduce the number of administrators.
            if (role != "admin") keep_an_administrator(*conn, u);
            set_user_role(*conn, u.id, role);
            agents::revoke_user_keys(*conn, u.id, true);
        }
    } else if (body.contains("org_id")) {
        const auto& v = body.at("org_id");
        // An empty optional means no firm, which is what an explicit null asks for. A value that
        // is not null must name an existing firm, so a mistyped id is refused and not taken as a
        // request to leave the firm.
        std::optional<std::int64_t> firm;
        if (!v.is_null()) {
            firm = http::optional_int(body, "org_id");
            if (!firm || !find_firm(*conn, *firm)) fail(422, "That firm does not exist.");
        }
        // Compares two optionals, so null sent for an account without a firm counts as no change.
        // The firm must be written before the assignments are dropped, because that query reads
        // the user's org_id from the table.
        if (firm != u.org_id) {
            set_user_firm(*conn, u.id, firm);
            // Assignments count toward what a user sees, so those the new firm does not reach
            // (and no direct grant covers) go with the old firm.
            drop_unseen_assignments(*conn, u.id);
            agents::revoke_user_keys(*conn, u.id, true);
        }
    } else {
        const auto active = http::optional_bool(body, "is_active");
        if (!active) fail(422, "Field 'is_active' must be true or false.");
        if (*active != u.is_active) {
            // Only deactivation needs the guards and the clean-up. Activating an account just sets
            // the flag; the sessions and keys revoked when it was deactivated do not come back.
            if (!*active) {
                if (is_self(req, u)) fail(403, "You cannot deactivate your own account.");
                if (u.is_system) fail(409, "The system account cannot be deactivated.");
                keep_an_administrator(*conn, u);
                end_sessions(*conn, u.id, ended);
                // The last argument is false here and on removal, where the account stops being
                // active, but true after a change of role or firm, where it carries on. Keep that
                // difference when adding a call.
                agents::revoke_user_keys(*conn, u.id, false);
            }
            set_user_active(*conn, u.id, *active);
        }
    }
    tx.commit();
    // Must stay after the commit: told earlier, the verifier could drop sessions that a failed
    // commit leaves valid in the store. The list is empty unless the account was deactivated.
    s.ended_sessions.add(ended);
    return directory_reply(*conn, u.id);
}

// The guards work on the row as loaded before mark_removed, which clears the active flag. The
// reply is an empty 204 because the directory lookup no longer finds a removed account and would
// answer 404.
Response remove_user_route(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    store::Transaction tx(*conn);
    std::vector<std::string> ended;
    const auto u = target_user(*conn, req);
    if (is_self(req, u)) fail(403, "You cannot remove your own account.");
    if (u.is_system) fail(409, "The system account cannot be removed.");
    keep_an_administrator(*conn, u);
    mark_removed(*conn, u.id);
    agents::revoke_user_keys(*conn, u.id, false);
    auth::void_links(*conn, u.id);
    end_sessions(*conn, u.id, ended);
    tx.commit();
    s.ended_sessions.add(ended);
    return http::empty_response(204);
}

// The body is optional: an empty one means a password_reset link that is also sent by email. The
// reply carries the url and the email text as well as the delivery status, whether or not sending
// was asked for.
Response account_link_route(app::Services& s, Request& req) {
    json::object body;
    if (!req.body.empty()) body = http::parse_object_body(req.body);
    const bool send_email = http::optional_bool(body, "send_email").value_or(true);
    const auto purpose = http::optional_string(body, "purpose").value_or("password_reset");
    if (purpose != "password_reset" && purpose != "invite")
        fail(422, "Purpose must be 'password_reset' or 'invite'.");
    auto conn = s.db->lease();
    const auto u = target_user(*conn, req);
    if (u.is_system) fail(409, "The system account cannot receive setup links.");
    if (!u.is_active) fail(409, "This account is deactivated; activate it before sending a link.");
    const auto setup = auth::issue_account_link(s, *conn, u, purpose, send_email);
    json::object o;
    o["delivery_status"] = setup.delivery_status;
    o["url"] = setup.url;
    o["email_text"] = setup.email_text;
    return http::json_response(200, json::serialize(o));
}

Response password_route(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    const auto* v = body.if_contains("password");
    // The key must be present and explicitly null. An empty object is refused too, so a forgotten
    // field cannot switch off the password login.
    if (!v || !v->is_null())
        fail(422,
             "Only 'password': null is accepted; people choose their own password from a "
             "set-up link.");
    auto conn = s.db->lease();
    store::Transaction tx(*conn);
    std::vector<std::string> ended;
    const auto u = target_user(*conn, req);
    // An account without a password passes straight through, so repeating the request is harmless
    // and returns the same directory entry.
    if (u.password_hash) {
        // Without a working Google sign-in the account would be locked out.
        if (!s.config.auth0_configured() || !u.google_subject)
            fail(409,
                 "This account has no Google sign-in, so its password login cannot be "
                 "disabled.");
        clear_password(*conn, u.id);
        // Outstanding links go together with the password, as a link sent earlier could otherwise
        // be used to set a new one.
        auth::void_links(*conn, u.id);
        end_sessions(*conn, u.id, ended);
    }
    tx.commit();
    s.ended_sessions.add(ended);
    return directory_reply(*conn, u.id);
}

// `case_ids`: a list of positive integers (duplicates ignored), each naming a case.
std::vector<std::int64_t> read_case_ids(store::Connection& c, const Request& req) {
    auto body = http::parse_object_body(req.body);
    const auto* v = body.if_contains("case_ids");
    if (!v || !v->is_array()) fail(422, "Field 'case_ids' must be a list of case ids.");
    // The set drops duplicates and sorts the ids: [7, 3, 7] becomes 3, 7. An empty list is
    // accepted, and saving it takes away the whole grant set.
    std::set<std::int64_t> ids;
    for (const auto& e : v->as_array()) {
        std::optional<std::int64_t> id;
        // Declared anew for each element, the id stays empty for 0, negative numbers, fractions
        // and other types, which ends in the 422 below. Unsigned values are limited to INT64_MAX
        // so that the cast cannot wrap to a negative id.
        if (e.is_int64() && e.as_int64() > 0) id = e.as_int64();
        if (e.is_uint64() && e.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
            id = static_cast<std::int64_t>(e.as_uint64());
        if (e.is_string()) id = http::parse_positive_id(e.as_string());
        if (!id) fail(422, "Field 'case_ids' must be a list of case ids.");
        ids.insert(*id);
    }
    const std::vector<std::int64_t> out(ids.begin(), ids.end());
    const auto unknown = unknown_case_ids(c, out);
    if (!unknown.empty()) {
        std::string names;
        // Joins the ids with commas, so 4 and 9 read "Unknown case ids: 4, 9."
        for (auto id : unknown) names += (names.empty() ? "" : ", ") + std::to_string(id);
        fail(422, "Unknown case ids: " + names + ".");
    }
    return out;
}

Response ids_reply(const std::vector<std::int64_t>& ids) {
    json::object o;
    json::array a;
    for (auto id : ids) a.push_back(id);
    o["case_ids"] = std::move(a);
    return http::json_response(200, json::serialize(o));
}

Response user_cases_route(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto u = target_user(*conn, req);
    return ids_reply(user_grants(*conn, u.id));
}

Response save_user_cases_route(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    store::Transaction tx(*conn);
    const auto u = target_user(*conn, req);
    // The ids are checked in full before the replacement starts, and inside the same transaction,
    // so one unknown id leaves the old grants as they were. The account is looked up first, so a
    // missing account gives 404 even when the list is bad too.
    const auto ids = read_case_ids(*conn, req);
    const auto change = replace_user_grants(*conn, u.id, ids);
    tx.commit();
    return http::json_reply(200, change);
}

Response firm_cases_route(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return ids_reply(firm_grants(*conn, target_firm(*conn, req)));
}

Response save_firm_cases_route(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    store::Transaction tx(*conn);
    const auto firm = target_firm(*conn, req);
    const auto ids = read_case_ids(*conn, req);
    const auto change = replace_firm_grants(*conn, firm, ids);
    tx.commit();
    return http::json_reply(200, change);
}

}  // namespace

void register_access_routes(http::Router& r, app::Services& s) {
    using http::Method;
    // One access rule is shared by the routes below: the admin role with the operator scope. The
    // handlers do not check the role again, so a route added without this rule would be open to
    // other callers.
    const auto admin = http::Access::only({Role::Admin}, http::Scope::Operator);
    // Adapts a handler taking the services to the one-argument form the router calls. The services
    // are captured by reference, so they must outlive the router; the function pointer is copied.
    auto bind = [&s](Response (*fn)(app::Services&, Request&)) {
        return [&s, fn](Request& req) { return fn(s, req); };
    };
    r.add(Method::Get, "/api/access/firms", admin, bind(list_firms_route));
    r.add(Method::Post, "/api/access/firms", admin, bind(create_firm_route));
    r.add(Method::Patch, "/api/access/users/{user_id}", admin, bind(update_user_route));
    r.add(Method::Delete, "/api/access/users/{user_id}", admin, bind(remove_user_route));
    r.add(Method::Post, "/api/access/users/{user_id}/account-link", admin,
          bind(account_link_route));
    r.add(Method::Patch, "/api/access/users/{user_id}/password", admin, bind(password_route));
    r.add(Method::Get, "/api/access/users/{user_id}/cases", admin, bind(user_cases_route));
    r.add(Method::Put, "/api/access/users/{user_id}/cases", admin, bind(save_user_cases_route));
    r.add(Method::Get, "/api/access/firms/{firm_id}/cases", admin, bind(firm_cases_route));
    r.add(Method::Put, "/api/access/firms/{firm_id}/cases", admin, bind(save_firm_cases_route));
}

}  // namespace merid::server::admin
