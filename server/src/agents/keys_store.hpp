#pragma once
// All SQL over agent keys, their call log and the gateway's MCP sessions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace merid::server::agents {

struct KeyRow {
    std::int64_t id = 0;
    std::string kind;  // personal | user | operator
    std::optional<std::int64_t> user_id;
    std::optional<std::int64_t> org_id;
    std::string name;
    std::string token_prefix;
    std::vector<std::string> scopes;
    std::string created_at;
    std::optional<std::string> last_used_at;
    std::optional<std::string> revoked_at;
    std::optional<std::string> revoked_reason;
};

struct NewKey {
    std::string kind;
    std::optional<std::int64_t> user_id;
    std::optional<std::int64_t> org_id;
    std::string name;
    std::string token_hash;
    std::string token_prefix;
    std::vector<std::string> scopes;
    std::int64_t created_by = 0;
};

// A key found by its hash at the gateway, with its owner's live account (none for operator
// keys).
struct PresentedKey {
    KeyRow key;
    bool owner_active = false;  // an operator key counts as active
    std::string owner_role;
    std::optional<std::int64_t> owner_org_id;
    std::string owner_email;
};

std::int64_t insert_key(store::Connection& c, const NewKey& k);

// A key that is not deleted.
std::optional<KeyRow> find_key(store::Connection& c, std::int64_t id);

// The user's keys of the kind (not deleted), oldest first.
std::vector<KeyRow> user_keys(store::Connection& c, std::int64_t user_id, const std::string& kind);
std::vector<KeyRow> operator_keys(store::Connection& c);
// Every key not deleted and not tied to a firm, for the unused-test clean-up.
std::vector<KeyRow> keys_without_firm(store::Connection& c);

// Marks an active key revoked; false when it was not active.
bool revoke_key(store::Connection& c, std::int64_t id, const std::string& reason);
// Revokes an active key that has never been used; false otherwise.
bool revoke_unused_key(store::Connection& c, std::int64_t id, const std::string& reason);
// Turns a key revoked for `reason` back on; false when it is not in that state.
bool restore_key(store::Connection& c, std::int64_t id, const std::string& reason);
// Hides a revoked key; its calls stay. False when it is not revoked.
bool delete_revoked_key(store::Connection& c, std::int64_t id);

// Revokes the user's active keys (only their personal ones when `personal_only`) and ends their
// gateway sessions. Returns how many keys were revoked.
std::size_t revoke_user_keys(store::Connection& c, std::int64_t user_id, bool personal_only);

std::optional<PresentedKey> key_by_hash(store::Connection& c, const std::string& token_hash);

// Writes `now` as the key's last use unless one was written within the last minute.
void touch_last_used(store::Connection& c, std::int64_t key_id);
void log_call(store::Connection& c, std::int64_t key_id, const std::string& tool,
              const std::string& status);
std::int64_t call_count(store::Connection& c, std::int64_t key_id);

struct SessionRow {
    std::int64_t key_id = 0;
    std::string protocol_version;
    bool ended = false;
};
void insert_session(store::Connection& c, const std::string& id, std::int64_t key_id,
                    const std::string& protocol_version);
std::optional<SessionRow> find_session(store::Connection& c, const std::string& id);
void end_session(store::Connection& c, const std::string& id);

}  // namespace merid::server::agents
