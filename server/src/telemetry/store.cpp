/*
 * Writes a batch of events through one prepared statement that is bound, run and reset for each
 * event inside a single transaction.
 */
#include "telemetry/store.hpp"

namespace merid::server::telemetry {

void insert_events(store::Connection& c, std::int64_t user_id,
                   const std::vector<PerfEvent>& events) {
    store::Transaction tx(c);
    auto st = c.prepare(
        "INSERT INTO telemetry_events (user_id, name, duration_ms, path, metadata, received_at) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    const auto now = store::now_iso();
    for (const auto& e : events) {
        st.bind_all(user_id, e.name, e.duration_ms, e.path, e.metadata_json, now);
        st.run();
        // SQLite-style stepping needs the reset before the next event can bind and run the
        // statement.
        st.reset();
    }
    tx.commit();
}

}  // namespace merid::server::telemetry
