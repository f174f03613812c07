/*
 * Keeps one sealed key per user and provider, in a single table. Keys go in and come out in sealed
 * form; nothing here seals or opens them.
 */
#include "chat/keys_store.hpp"

namespace merid::server::chat {

void put_sealed_key(store::Connection& c, std::int64_t user_id, const std::string& provider,
                    const std::string& sealed_key) {
    const auto now = store::now_iso();
    // The upsert relies on a unique constraint over user_id and provider. Replacing a key changes
    // sealed_key and updated_at, while created_at keeps the time of the first insert.
    c.prepare(
         "INSERT INTO model_provider_keys (user_id, provider, sealed_key, created_at, updated_at) "
         "VALUES (?, ?, ?, ?, ?) ON CONFLICT(user_id, provider) DO UPDATE SET "
         "sealed_key = excluded.sealed_key, updated_at = excluded.updated_at")
        .bind_all(user_id, provider, sealed_key, now, now)
        .run();
}

bool delete_sealed_key(store::Connection& c, std::int64_t user_id, const std::string& provider) {
    c.prepare("DELETE FROM model_provider_keys WHERE user_id = ? AND provider = ?")
        .bind_all(user_id, provider)
        .run();
    // Reads the count left by the delete just run, so no other statement may come between them.
    return c.changes() > 0;
}

std::map<std::string, std::string> sealed_keys(store::Connection& c, std::int64_t user_id) {
    std::map<std::string, std::string> out;
    auto st = c.prepare("SELECT provider, sealed_key FROM model_provider_keys WHERE user_id = ?");
    st.bind(1, user_id);
    while (st.step()) out[st.get_text(0)] = st.get_text(1);
    return out;
}

}  // namespace merid::server::chat
