/*
 * Keeps account links as rows of account_links, where an empty used_at means the link is still
 * open. A presented token is hashed and looked up by that hash, so the table does not hold the
 * token itself. Finding a link does not spend it; consume_link does, and its conditional update
 * decides between requests that hold the same link.
 */
#include "auth/links_store.hpp"

#include "util/crypto.hpp"

namespace merid::server::auth {

std::string create_link(store::Connection& c, std::int64_t user_id, const std::string& purpose,
                        std::int64_t ttl_seconds) {
    std::string token = util::random_token(32);
    c.prepare(
         "INSERT INTO account_links (user_id, purpose, token_hash, created_at, expires_at) "
         "VALUES (?, ?, ?, ?, ?)")
        .bind_all(user_id, purpose, util::sha256_hex(token), store::now_iso(),
                  store::iso_from_now(ttl_seconds))
        .run();
    return token;
}

void set_link_delivery(store::Connection& c, const std::string& token, const std::string& status) {
    c.prepare("UPDATE account_links SET delivery_status = ? WHERE token_hash = ?")
        .bind_all(status, util::sha256_hex(token))
        .run();
}

std::optional<ValidLink> find_valid_link(store::Connection& c, const std::string& token) {
    if (token.empty() || token.size() > 256) return std::nullopt;
    auto st = c.prepare(
        "SELECT l.id, l.user_id, l.purpose, u.email FROM account_links l "
        "JOIN users u ON u.id = l.user_id "
        "WHERE l.token_hash = ? AND l.used_at IS NULL AND l.expires_at > ? AND u.is_active = 1");
    st.bind_all(util::sha256_hex(token), store::now_iso());
    if (!st.step()) return std::nullopt;
    return ValidLink{st.get_int(0), st.get_int(1), st.get_text(2), st.get_text(3)};
}

void void_links(store::Connection& c, std::int64_t user_id) {
    // Voided links get the same mark as spent ones, so a filled used_at does not prove that the
    // link was opened.
    c.prepare("UPDATE account_links SET used_at = ? WHERE user_id = ? AND used_at IS NULL")
        .bind_all(store::now_iso(), user_id)
        .run();
}

bool consume_link(store::Connection& c, std::int64_t link_id) {
    // Use and expiry are tested again in the update itself, because either may have changed since
    // find_valid_link. One changed row means this call spent the link.
    c.prepare(
         "UPDATE account_links SET used_at = ? WHERE id = ? AND used_at IS NULL AND expires_at > ?")
        .bind_all(store::now_iso(), link_id, store::now_iso())
        .run();
    return c.changes() == 1;
}

}  // namespace merid::server::auth
