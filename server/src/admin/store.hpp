#pragma once
// The user directory: the people a caller may list.

#include <cstdint>
#include <vector>

#include "admin/directory.hpp"
#include "store/database.hpp"

namespace merid::server::admin {

// Whose accounts a directory read returns.
struct DirectoryScope {
    enum class Kind { Everyone, Firm, OnlyUser } kind = Kind::Everyone;
    std::int64_t id = 0;  // the firm or the user
};

// The accounts in scope, by name (or address when unnamed), then id.
std::vector<DirectoryUser> list_directory(store::Connection& c, const DirectoryScope& scope);

}  // namespace merid::server::admin
