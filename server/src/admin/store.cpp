/*
 * Reads user accounts for the directory with one query whose WHERE clause depends on the scope.
 * The scope's id is bound as a parameter and never becomes part of the SQL text.
 */
#include "admin/store.hpp"

#include "store/row.hpp"

namespace merid::server::admin {

std::vector<DirectoryUser> list_directory(store::Connection& c, const DirectoryScope& scope) {
    // The hash itself stays in the database; only whether one is set is selected.
    std::string sql =
        "SELECT id, email, full_name, role, org_id, is_active, last_login_at, "
        "password_hash IS NOT NULL AS password_login, color FROM users";
    if (scope.kind == DirectoryScope::Kind::Firm) sql += " WHERE org_id = ?";
    if (scope.kind == DirectoryScope::Kind::OnlyUser) sql += " WHERE id = ?";
    // The id settles ties between equal names, which keeps the order stable between reads.
    sql += " ORDER BY lower(coalesce(full_name, email)), id";
    auto st = c.prepare(sql);
    // The query for Everyone has no placeholder, so there is nothing to bind.
    if (scope.kind != DirectoryScope::Kind::Everyone) st.bind(1, scope.id);
    const store::Row row(st);
    std::vector<DirectoryUser> out;
    while (st.step()) {
        DirectoryUser u;
        u.id = row.integer("id");
        u.email = row.text("email");
        u.full_name = row.opt_text("full_name");
        u.role = row.text("role");
        u.org_id = row.opt_integer("org_id");
        u.is_active = row.flag("is_active");
        u.last_login_at = row.opt_text("last_login_at");
        u.password_login = row.flag("password_login");
        u.color = row.opt_text("color");
        out.push_back(std::move(u));
    }
    return out;
}

}  // namespace merid::server::admin
