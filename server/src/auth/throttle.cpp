#include "auth/throttle.hpp"

namespace merid::server::auth {

int SignInThrottle::count(store::Connection& c, const char* scope,
                          const std::string& subject) const {
    auto st = c.prepare(
        "SELECT COUNT(*) FROM sign_in_failures WHERE scope = ? AND subject = ? AND at > ?");
    st.bind_all(scope, subject, store::iso_from_now(-limits_.window_seconds));
    st.step();
    return static_cast<int>(st.get_int(0));
}

bool SignInThrottle::blocked(store::Connection& c, const std::string& account,
                             const std::string& address) const {
    return count(c, "account", account) >= limits_.per_account ||
           count(c, "address", address) >= limits_.per_address;
}

void SignInThrottle::record_failure(store::Connection& c, const std::string& account,
                                    const std::string& address) const {
    store::Transaction tx(c);
    auto now = store::now_iso();
    auto ins = c.prepare("INSERT INTO sign_in_failures (scope, subject, at) VALUES (?, ?, ?)");
    ins.bind_all("account", account, now).run();
    ins.reset();
    ins.bind_all("address", address, now).run();
    // Old rows carry no information once outside the window.
    c.prepare("DELETE FROM sign_in_failures WHERE at <= ?")
        .bind_all(store::iso_from_now(-limits_.window_seconds))
        .run();
    tx.commit();
}

void SignInThrottle::clear_account(store::Connection& c, const std::string& account) const {
    c.prepare("DELETE FROM sign_in_failures WHERE scope = 'account' AND subject = ?")
        .bind_all(account)
        .run();
}

}  // namespace merid::server::auth
