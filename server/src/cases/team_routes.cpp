/*
 * Answers the HTTP requests that read and change who works a case, and the one that reads its
 * coverages. Each handler leases a connection and resolves the case through auth::visible_case_id
 * before it touches the store; those that change the team or list candidates then pass
 * require_manager. A refusal goes through http::fail, which must not return, because the code
 * after it carries straight on. register_team_routes ties the handlers to their paths and to the
 * roles let in.
 */
#include "cases/team_routes.hpp"

#include "auth/access.hpp"
#include "cases/team_store.hpp"
#include "http/json.hpp"
#include "http/params.hpp"

namespace merid::server::cases {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;

namespace {

// Administrators manage every case's team; otherwise only a case admin of this case does.
void require_manager(store::Connection& c, const http::Principal& who, std::int64_t case_id) {
    if (who.role == "admin") return;
    if (!is_case_admin(c, case_id, who.user_id)) {
        http::fail(403, "Only an administrator or a case admin can change who works this case.");
    }
}

// Takes the id as a JSON integer or as text, since Assignment sends user_id as text: 42 and "42"
// both work. Zero, negatives, fractions and a missing member all end at the 422.
std::int64_t user_id_of(const json::object& body) {
    auto it = body.find("user_id");
    if (it != body.end()) {
        if (it->value().is_int64() && it->value().as_int64() > 0) return it->value().as_int64();
        if (it->value().is_string()) {
            if (auto id = http::parse_positive_id(it->value().as_string())) return *id;
        }
    }
    http::fail(422, "`user_id` must be a user id.");
}

Response list(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, assignments_of(*conn, id));
}

Response add(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    const auto user_id = user_id_of(body);
    const auto role = http::optional_string(body, "role").value_or("assigned");
    if (role != "assigned" && role != "lead" && role != "case_admin") {
        http::fail(422, "`role` must be assigned, lead or case_admin.");
    }
    // Leased after the body has been checked, so a malformed request ends without taking a
    // connection.
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    require_manager(*conn, *req.principal, id);
    switch (user_state(*conn, user_id)) {
        case UserState::Missing:
            http::fail(422, "There is no such user.");
        case UserState::Deactivated:
            http::fail(422, "That user is deactivated.");
        case UserState::Active:
            break;
    }
    // Missing and deactivated users were answered above, so what is refused here is a cfo or
    // someone outside the people this manager may assign.
    if (!may_be_assigned(*conn, id, *req.principal, user_id)) {
        http::fail(422,
                   "That user cannot work this case: assign an active colleague who may see it "
                   "(never a finance user).");
    }
    upsert_assignment(*conn, id, user_id, role);
    // Read back so the reply carries the name and color from the users row. A role change on an
    // existing assignment also answers 201; 204 is left for an assignment gone by the time it is
    // read.
    if (auto a = find_assignment(*conn, id, user_id)) return http::json_reply(201, *a);
    return http::empty_response(204);
}

Response assignable(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    require_manager(*conn, *req.principal, id);
    return http::json_reply(200, assignable_users(*conn, id, *req.principal));
}

Response remove(app::Services& s, Request& req) {
    const auto user_id = http::path_id(req, "user_id", "Assignment not found");
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    require_manager(*conn, *req.principal, id);
    // The assignment rule is not consulted, so a person who no longer meets it can still be taken
    // off the case.
    if (!remove_assignment(*conn, id, user_id)) http::fail(404, "Assignment not found");
    return http::empty_response(204);
}

Response coverages(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    return http::json_reply(200, coverages_of(*conn, id));
}

}  // namespace

void register_team_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    // Attorneys pass the route check, but require_manager still turns away those who are not a
    // case admin of the case.
    const auto managers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    // The handlers hold s by reference, so the services must outlive the router.
    r.add(http::Method::Get, "/api/cases/{case_id}/assignments", readers,
          [&s](Request& req) { return list(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/assignments", managers,
          [&s](Request& req) { return add(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/assignable-users", managers,
          [&s](Request& req) { return assignable(s, req); });
    r.add(http::Method::Delete, "/api/cases/{case_id}/assignments/{user_id}", managers,
          [&s](Request& req) { return remove(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/coverages", readers,
          [&s](Request& req) { return coverages(s, req); });
}

}  // namespace merid::server::cases
