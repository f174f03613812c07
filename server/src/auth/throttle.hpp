#pragma once
// Failed sign-in throttling, per account (the e-mail as typed) and per client address, kept in
// the store so every instance of the service sees the same counts.

#include <cstdint>
#include <optional>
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

    // Seconds until the account and the address are both below their limits again (the
    // failures that hold them there have left the window); nothing when neither has reached it.
    std::optional<std::int64_t> retry_after(store::Connection& c, const std::string& account,
                                            const std::string& address) const;
    // True when either the account or the address has reached its limit within the window.
    bool blocked(store::Connection& c, const std::string& account,
                 const std::string& address) const {
        return retry_after(c, account, address).has_value();
    }
    void record_failure(store::Connection& c, const std::string& account,
                        const std::string& address) const;
    // A successful sign-in clears the account's failures (not the address's).
    void clear_account(store::Connection& c, const std::string& account) const;

private:
    std::optional<std::int64_t> wait_for(store::Connection& c, const char* scope,
                                         const std::string& subject, int limit) const;
    ThrottleLimits limits_;
};

// The refusal's words: when to try again, to the minute (to the second under one).
std::string blocked_detail(std::int64_t retry_seconds);

}  // namespace merid::server::auth
