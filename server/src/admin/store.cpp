/*
 * Turns a scope into one query over the accounts that are not removed and reads each row into a
 * directory entry. The SQL text and the bind must agree on the scope's kind: Everyone adds no
 * placeholder and so binds nothing.
 */
#include "admin/store.hpp"

#include "store/row.hpp"

namespace merid::server::admin {

// Columns are read by name, so the query must select kDirectoryColumns with its `password_login`
// alias.
DirectoryUser read_directory_user(const store::Row& row) {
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
    return u;
}

std::vector<DirectoryUser> list_directory(store::Connection& c, const DirectoryScope& scope) {
    std::string sql =
        std::string("SELECT ") + kDirectoryColumns + " FROM users u WHERE u.removed_at IS NULL";
    if (scope.kind == DirectoryScope::Kind::Firm) sql += " AND u.org_id = ?";
    if (scope.kind == DirectoryScope::Kind::OnlyUser) sql += " AND u.id = ?";
    // The id settles ties between equal names, which keeps the order stable.
    sql += " ORDER BY lower(coalesce(u.full_name, u.email)), u.id";
    auto st = c.prepare(sql);
    if (scope.kind != DirectoryScope::Kind::Everyone) st.bind(1, scope.id);
    const store::Row row(st);
    std::vector<DirectoryUser> out;
    while (st.step()) out.push_back(read_directory_user(row));
    return out;
}

}  // namespace merid::server::admin
