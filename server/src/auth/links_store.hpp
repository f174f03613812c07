#pragma once
// Single-use account links for invitations and password resets, stored hashed.

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.hpp"

namespace merid::server::auth {

constexpr std::int64_t kInviteLinkSeconds = 7 * 24 * 3600;
constexpr std::int64_t kResetLinkSeconds = 60 * 60;

struct ValidLink {
    std::int64_t link_id = 0;
    std::int64_t user_id = 0;
    std::string purpose;  // invite | password_reset
    std::string email;
};

// Creates a link and returns its token (shown or mailed once; only its hash is kept).
std::string create_link(store::Connection& c, std::int64_t user_id, const std::string& purpose,
                        std::int64_t ttl_seconds);

void set_link_delivery(store::Connection& c, const std::string& token, const std::string& status);

// A link that exists, was never used and has not expired, for an active user.
std::optional<ValidLink> find_valid_link(store::Connection& c, const std::string& token);

// Retires every outstanding link of the user, so none works once a password has been set.
void void_links(store::Connection& c, std::int64_t user_id);

// Marks the link used; false when another request used it first or it expired meanwhile.
bool consume_link(store::Connection& c, std::int64_t link_id);

}  // namespace merid::server::auth
