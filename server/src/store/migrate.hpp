#pragma once
// Numbered schema migrations, applied in order at start-up. The store's version is SQLite's
// user_version; each migration runs in its own transaction.

#include <string>
#include <vector>

#include "store/database.hpp"

namespace merid::server::store {

struct Migration {
    int version;
    std::string name;
    std::string sql;
};

const std::vector<Migration>& embedded_migrations();

// Applies every migration newer than the store's version; returns how many ran.
// Refuses a store whose version is newer than this build knows.
int migrate(Connection& c, const std::vector<Migration>& migrations = embedded_migrations());

int schema_version(Connection& c);

}  // namespace merid::server::store
