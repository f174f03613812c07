/*
 * Stores each failed sign-in as two rows, one per scope, and answers how many a subject has in a
 * window and when the nth happened. Times are compared as ISO 8601 text, which follows time order
 * only while the rows and the bounds share one format. Reads take rows strictly after their bound
 * and the cleanup deletes up to and including its own, so a row on the boundary counts for
 * neither.
 */
#include "auth/throttle_store.hpp"

namespace merid::server::auth {

std::int64_t count_failures(store::Connection& c, const std::string& scope,
                            const std::string& subject, const std::string& since) {
    auto st = c.prepare(
        "SELECT COUNT(*) FROM sign_in_failures WHERE scope = ? AND subject = ? AND at > ?");
    st.bind_all(scope, subject, since);
    st.step();
    return st.get_int(0);
}

std::optional<std::string> failure_at(store::Connection& c, const std::string& scope,
                                      const std::string& subject, const std::string& since,
                                      std::int64_t n) {
    auto st = c.prepare(
        "SELECT at FROM sign_in_failures WHERE scope = ? AND subject = ? AND at > ? "
        "ORDER BY at LIMIT 1 OFFSET ?");
    st.bind_all(scope, subject, since, n);
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

void record_failures(store::Connection& c, const std::string& account, const std::string& address,
                     const std::string& forget_up_to) {
    store::Transaction tx(c);
    const auto now = store::now_iso();
    auto ins = c.prepare("INSERT INTO sign_in_failures (scope, subject, at) VALUES (?, ?, ?)");
    ins.bind_all("account", account, now).run();
    ins.reset();
    ins.bind_all("address", address, now).run();
    // Not limited to this account or address, so rows of subjects that never come back go too.
    c.prepare("DELETE FROM sign_in_failures WHERE at <= ?").bind_all(forget_up_to).run();
    tx.commit();
}

void clear_account_failures(store::Connection& c, const std::string& account) {
    c.prepare("DELETE FROM sign_in_failures WHERE scope = 'account' AND subject = ?")
        .bind_all(account)
        .run();
}

}  // namespace merid::server::auth
