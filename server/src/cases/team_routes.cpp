#include "cases/team_routes.hpp"

#include "auth/access.hpp"
#include "http/json.hpp"
#include "http/params.hpp"
#include "store/row_json.hpp"

namespace merid::server::cases {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;
using store::int_or_null;
using store::text_or_null;

namespace {

json::array assignments_of(store::Connection& c, std::int64_t case_id) {
    auto st = c.prepare(
        "SELECT a.user_id, a.role, u.full_name, u.email, u.color FROM case_assignments a "
        "JOIN users u ON u.id = a.user_id WHERE a.case_id = ? "
        "ORDER BY CASE a.role WHEN 'lead' THEN 0 WHEN 'case_admin' THEN 1 ELSE 2 END, "
        "a.created_at, a.user_id");
    st.bind(1, case_id);
    json::array out;
    while (st.step()) {
        json::object a;
        a["user_id"] = std::to_string(st.get_int(0));
        a["role"] = st.get_text(1);
        a["full_name"] = st.get_text(2);
        a["email"] = st.get_text(3);
        a["color"] = text_or_null(st, 4);
        out.emplace_back(std::move(a));
    }
    return out;
}

// Administrators manage every case's team; otherwise only a case admin of this case does.
void require_manager(store::Connection& c, const http::Principal& who, std::int64_t case_id) {
    if (who.role == "admin") return;
    auto st = c.prepare(
        "SELECT 1 FROM case_assignments WHERE case_id = ? AND user_id = ? AND role = 'case_admin'");
    st.bind_all(case_id, who.user_id);
    if (!st.step())
        http::fail(403, "Only an administrator or a case admin can change who works this case.");
}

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
    return http::json_response(200, json::serialize(assignments_of(*conn, id)));
}

Response add(app::Services& s, Request& req) {
    auto body = http::parse_object_body(req.body);
    const auto user_id = user_id_of(body);
    const auto role = http::optional_string(body, "role").value_or("assigned");
    if (role != "assigned" && role != "lead" && role != "case_admin") {
        http::fail(422, "`role` must be assigned, lead or case_admin.");
    }
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    require_manager(*conn, *req.principal, id);
    {
        auto user = conn->prepare("SELECT is_active FROM users WHERE id = ?");
        user.bind(1, user_id);
        if (!user.step()) http::fail(422, "There is no such user.");
        if (user.get_int(0) == 0) http::fail(422, "That user is deactivated.");
    }
    conn->prepare(
            "INSERT INTO case_assignments (case_id, user_id, role, created_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT(case_id, user_id) DO UPDATE SET role = excluded.role")
        .bind_all(id, user_id, role, store::now_iso())
        .run();
    for (const auto& a : assignments_of(*conn, id)) {
        if (a.at("user_id").as_string() == std::to_string(user_id)) {
            return http::json_response(201, json::serialize(a));
        }
    }
    return http::empty_response(204);
}

Response remove(app::Services& s, Request& req) {
    const auto user_id = http::path_id(req, "user_id", "Assignment not found");
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    require_manager(*conn, *req.principal, id);
    conn->prepare("DELETE FROM case_assignments WHERE case_id = ? AND user_id = ?")
        .bind_all(id, user_id)
        .run();
    if (conn->changes() == 0) http::fail(404, "Assignment not found");
    return http::empty_response(204);
}

Response coverages(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    const auto id = auth::visible_case_id(*conn, req);
    auto st = conn->prepare(
        "SELECT id, coverage_basis, coverage_status, carrier, policy_number, policy_start, "
        "policy_end, per_occurrence_limit, aggregate_limit, deductible FROM coverages "
        "WHERE case_id = ? ORDER BY id");
    st.bind(1, id);
    json::array out;
    while (st.step()) {
        json::object c;
        c["id"] = st.get_int(0);
        c["coverage_basis"] = text_or_null(st, 1);
        c["coverage_status"] = text_or_null(st, 2);
        c["carrier"] = text_or_null(st, 3);
        c["policy_number"] = text_or_null(st, 4);
        c["policy_start"] = text_or_null(st, 5);
        c["policy_end"] = text_or_null(st, 6);
        c["per_occurrence_limit"] = int_or_null(st, 7);
        c["aggregate_limit"] = int_or_null(st, 8);
        c["deductible"] = int_or_null(st, 9);
        out.emplace_back(std::move(c));
    }
    return http::json_response(200, json::serialize(out));
}

}  // namespace

void register_team_routes(http::Router& r, app::Services& s) {
    const auto readers =
        http::Access::only({Role::Admin, Role::Attorney, Role::Viewer}, http::Scope::Case);
    const auto managers = http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Case);
    r.add(http::Method::Get, "/api/cases/{case_id}/assignments", readers,
          [&s](Request& req) { return list(s, req); });
    r.add(http::Method::Post, "/api/cases/{case_id}/assignments", managers,
          [&s](Request& req) { return add(s, req); });
    r.add(http::Method::Delete, "/api/cases/{case_id}/assignments/{user_id}", managers,
          [&s](Request& req) { return remove(s, req); });
    r.add(http::Method::Get, "/api/cases/{case_id}/coverages", readers,
          [&s](Request& req) { return coverages(s, req); });
}

}  // namespace merid::server::cases
