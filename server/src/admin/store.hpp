#pragma once
// The user directory: the people a caller may list.

#include <cstdint>
#include <vector>

#include "admin/directory.hpp"
#include "store/database.hpp"
#include "store/row.hpp"

namespace merid::server::admin {

// Whose accounts a directory read returns.
struct DirectoryScope {
    enum class Kind { Everyone, Firm, OnlyUser } kind = Kind::Everyone;
    std::int64_t id = 0;  // the firm or the user
};

// The directory entry of a row holding the directory's columns (see kDirectoryColumns).
DirectoryUser read_directory_user(const store::Row& row);
inline constexpr const char* kDirectoryColumns =
    "u.id, u.email, u.full_name, u.role, u.org_id, u.is_active, u.last_login_at, "
    "u.password_hash IS NOT NULL AS password_login, u.color";

// The accounts in scope, by name (or address when unnamed), then id.
std::vector<DirectoryUser> list_directory(store::Connection& c, const DirectoryScope& scope);

}  // namespace merid::server::admin
