#include "admin/users_routes.hpp"

#include "admin/store.hpp"
#include "http/json.hpp"

namespace merid::server::admin {

using http::Request;
using http::Response;
using http::Role;

namespace {

// Administrators see every account. An attorney (who may be a case admin assigning their
// colleagues) sees only the members of their own firm; an attorney outside any firm sees
// only themself.
DirectoryScope directory_scope(const http::Principal& who) {
    if (who.role == "admin") return {DirectoryScope::Kind::Everyone, 0};
    if (who.org_id) return {DirectoryScope::Kind::Firm, *who.org_id};
    return {DirectoryScope::Kind::OnlyUser, who.user_id};
}

Response list_users(app::Services& s, Request& req) {
    auto conn = s.db->lease();
    return http::json_reply(200, list_directory(*conn, directory_scope(*req.principal)));
}

}  // namespace

void register_user_directory_routes(http::Router& r, app::Services& s) {
    r.add(http::Method::Get, "/api/access/users",
          http::Access::only({Role::Admin, Role::Attorney}, http::Scope::Firm),
          [&s](Request& req) { return list_users(s, req); });
}

}  // namespace merid::server::admin
