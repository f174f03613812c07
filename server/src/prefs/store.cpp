/*
 * Reads and writes one preferences row per user. The user id is the conflict key, so a second save
 * overwrites the row and its timestamp instead of adding another.
 */
#include "prefs/store.hpp"

namespace merid::server::prefs {

std::optional<std::string> read_prefs(store::Connection& c, std::int64_t user_id) {
    auto st = c.prepare("SELECT prefs_json FROM user_preferences WHERE user_id = ?");
    st.bind_all(user_id);
    // No row gives nullopt, which the GET handler turns into an empty object.
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

void write_prefs(store::Connection& c, std::int64_t user_id, const std::string& prefs_json) {
    c.prepare(
         "INSERT INTO user_preferences (user_id, prefs_json, updated_at) VALUES (?, ?, ?) "
         "ON CONFLICT(user_id) DO UPDATE SET prefs_json = excluded.prefs_json, "
         "updated_at = excluded.updated_at")
        .bind_all(user_id, prefs_json, store::now_iso())
        .run();
}

}  // namespace merid::server::prefs
