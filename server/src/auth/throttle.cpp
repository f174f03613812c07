/*
 * Applies the sign-in limits to failures counted over a sliding window that ends now. A sign-in
 * asks blocked first, then calls record_failure or clear_account depending on the result.
 */
#include "auth/throttle.hpp"

#include "auth/throttle_store.hpp"

namespace merid::server::auth {

int SignInThrottle::count(store::Connection& c, const char* scope,
                          const std::string& subject) const {
    return static_cast<int>(
        count_failures(c, scope, subject, store::iso_from_now(-limits_.window_seconds)));
}

bool SignInThrottle::blocked(store::Connection& c, const std::string& account,
                             const std::string& address) const {
    // With the default limits, 4 recent account failures still allow an attempt and 5 block it.
    // The address is counted only when the account is below its limit.
    return count(c, "account", account) >= limits_.per_account ||
           count(c, "address", address) >= limits_.per_address;
}

void SignInThrottle::record_failure(store::Connection& c, const std::string& account,
                                    const std::string& address) const {
    // Old rows carry no information once outside the window.
    record_failures(c, account, address, store::iso_from_now(-limits_.window_seconds));
}

void SignInThrottle::clear_account(store::Connection& c, const std::string& account) const {
    clear_account_failures(c, account);
}

}  // namespace merid::server::auth
