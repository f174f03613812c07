#include "admin/users_routes.hpp"

#include <boost/json.hpp>

#include "store/row_json.hpp"

namespace merid::server::admin {

namespace json = boost::json;
using http::Request;
using http::Response;
using http::Role;
using store::int_or_null;
using store::text_or_null;

namespace {

// Administrators see every account. An attorney (who may be a case admin assigning their
// colleagues) sees only the members of their own firm; an attorney outside any firm sees
// only themself.
Response list_users(app::Services& s, Request& req) {
    const auto& who = *req.principal;
    std::string sql =
        "SELECT id, email, full_name, role, org_id, is_active, last_login_at, "
        "password_hash IS NOT NULL, color FROM users";
    if (who.role != "admin") sql += who.org_id ? " WHERE org_id = ?" : " WHERE id = ?";
    sql += " ORDER BY lower(coalesce(full_name, email)), id";
    auto conn = s.db->lease();
    auto st = conn->prepare(sql);
    if (who.role != "admin") st.bind(1, who.org_id ? *who.org_id : who.user_id);
    json::array out;
    while (st.step()) {
        json::object u;
        u["id"] = std::to_string(st.get_int(0));
        u["email"] = st.get_text(1);
        u["full_name"] = text_or_null(st, 2);
        u["role"] = st.get_text(3);
        u["org_id"] = int_or_null(st, 4);
        u["is_active"] = st.get_int(5) != 0;
        u["last_login_at"] = text_or_null(st, 6);
        u["password_login"] = st.get_int(7) != 0;
        u["color"] = text_or_null(st, 8);
        out.emplace_back(std::move(u));
    }
    return http::json_response(200, json::serialize(out));
}

}  // namespace

void register_user_directory_routes(http::Router& r, app::Services& s) {
    r.add(http::Method::Get, "/api/access/users",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Firm),
          [&s](Request& req) { return list_users(s, req); });
}

}  // namespace merid::server::admin
