#pragma once
// Failed sign-in throttling, per account (the e-mail as typed) and per client address, kept in
// the store so every instance of the service sees the same counts.

#include <cstdint>
#include <string>

#include "store/database.hpp"

namespace merid::server::auth {

struct ThrottleLimits {
    int per_account = 5;
    int per_address = 20;
    std::int64_t window_seconds = 15 * 60;
};

class SignInThrottle {
public:
    explicit SignInThrottle(ThrottleLimits limits = {}) : limits_(limits) {}

    // True when either the account or the address has reached its limit within the window.
    bool blocked(store::Connection& c, const std::string& account,
                 const std::string& address) const;
    void record_failure(store::Connection& c, const std::string& account,
                        const std::string& address) const;
    // A successful sign-in clears the account's failures (not the address's).
    void clear_account(store::Connection& c, const std::string& account) const;

private:
    int count(store::Connection& c, const char* scope, const std::string& subject) const;
    ThrottleLimits limits_;
};

}  // namespace merid::server::auth
