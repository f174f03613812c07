#pragma once
// Failed sign-in attempts, per scope ("account" or "address") and subject.

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace merid::server::auth {

// How many failures the subject has had since `since` (ISO 8601).
std::int64_t count_failures(store::Connection& c, const std::string& scope,
                            const std::string& subject, const std::string& since);

// When the subject's failure at position `n` (0: the oldest) since `since` happened, ISO 8601;
// nothing when it has fewer failures.
std::optional<std::string> failure_at(store::Connection& c, const std::string& scope,
                                      const std::string& subject, const std::string& since,
                                      std::int64_t n);

// Records one failure for the account and one for the address, and forgets every failure at or
// before `forget_up_to`, in one transaction.
void record_failures(store::Connection& c, const std::string& account, const std::string& address,
                     const std::string& forget_up_to);

// Forgets the account's failures.
void clear_account_failures(store::Connection& c, const std::string& account);

}  // namespace merid::server::auth
