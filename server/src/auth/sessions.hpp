#pragma once
// Sessions ended before their access tokens expire. An access token names its session (the
// refresh-token family of one sign-in); sign-out, a new password or a leaked refresh token end
// the session, and from then on every access token of it is refused, not only its refresh token.
// The set lives in memory, filled from the store at start; it only needs the sessions ended
// within one access-token lifetime, since older tokens have expired anyway.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/database.hpp"

namespace merid::server::auth {

class RevokedSessions {
public:
    // Reads the sessions the store says were ended recently enough to still matter.
    void load(store::Connection& c);
    void add(const std::vector<std::string>& sessions);
    bool contains(std::string_view session) const;

private:
    void prune_locked(std::int64_t now);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::int64_t> ended_;  // session -> when it was learnt ended
};

}  // namespace merid::server::auth
