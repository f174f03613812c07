#include "auth/sessions.hpp"

#include "auth/jwt.hpp"
#include "auth/tokens_store.hpp"

namespace merid::server::auth {

namespace {
// A token minted just before its session ended lives this long after; a little slack covers
// the clock moving between minting and verifying.
constexpr std::int64_t kRemember = kAccessTokenSeconds + 60;
}  // namespace

void RevokedSessions::load(store::Connection& c) {
    add(sessions_ended_within(c, kRemember));
}

void RevokedSessions::add(const std::vector<std::string>& sessions) {
    const auto now = unix_now();
    std::lock_guard lock(mutex_);
    for (const auto& s : sessions) ended_[s] = now;
    prune_locked(now);
}

bool RevokedSessions::contains(std::string_view session) const {
    std::lock_guard lock(mutex_);
    return ended_.find(std::string(session)) != ended_.end();
}

void RevokedSessions::prune_locked(std::int64_t now) {
    for (auto it = ended_.begin(); it != ended_.end();) {
        if (it->second < now - kRemember) {
            it = ended_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace merid::server::auth
