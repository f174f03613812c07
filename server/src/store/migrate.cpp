/*
 * Brings a database up to the newest migration supplied, using the version stored in the database
 * to skip those already applied.
 */
#include "store/migrate.hpp"

#include <algorithm>

namespace merid::server::store {

int schema_version(Connection& c) {
    auto st = c.prepare("PRAGMA user_version");
    st.step();
    return static_cast<int>(st.get_int(0));
}

int migrate(Connection& c, const std::vector<Migration>& migrations) {
    int current = schema_version(c);
    int newest = 0;
    for (const auto& m : migrations) newest = std::max(newest, m.version);
    if (current > newest) {
        throw DbError(SQLITE_ERROR, "the data directory was written by a newer version (schema " +
                                        std::to_string(current) + ")");
    }
    int applied = 0;
    // Runs in list order without sorting, so the list must be ascending wherever one migration
    // builds on another.
    for (const auto& m : migrations) {
        if (m.version <= current) continue;
        // The schema change and its version number commit together: a failure undoes both, while
        // earlier migrations stay applied.
        Transaction tx(c);
        c.exec(m.sql);
        c.exec("PRAGMA user_version = " + std::to_string(m.version));
        tx.commit();
        ++applied;
    }
    return applied;
}

}  // namespace merid::server::store
