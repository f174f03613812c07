/*
 * Stores agent keys, their call log and the MCP sessions opened with them. A key's state lies in
 * nullable timestamps: it is active while revoked_at and deleted_at are both null, and the key
 * reads leave deleted rows out. Revoking, restoring or deleting one key puts the precondition into
 * the UPDATE's WHERE clause and reports through changes(), so test and write are one statement and
 * a repeated call returns false.
 */
#include "agents/keys_store.hpp"

#include <sstream>

#include "store/row.hpp"

namespace merid::server::agents {

namespace {

// Scopes are stored as one text that split_scopes cuts at whitespace, so a scope must not contain
// any: mcp:read and mcp:documents become "mcp:read mcp:documents" and come back as two.
std::string join_scopes(const std::vector<std::string>& scopes) {
    std::string out;
    for (const auto& s : scopes) {
        if (!out.empty()) out += ' ';
        out += s;
    }
    return out;
}

std::vector<std::string> split_scopes(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string s;
    while (in >> s) out.push_back(s);
    return out;
}

// A query using this list must alias agent_keys as k, and read_key looks the columns up by name,
// so a new KeyRow field needs a change in both.
constexpr const char* kKeyColumns =
    "k.id, k.kind, k.user_id, k.org_id, k.name, k.token_prefix, k.scopes, k.created_at, "
    "k.last_used_at, k.revoked_at, k.revoked_reason";

KeyRow read_key(const store::Row& r) {
    KeyRow k;
    k.id = r.integer("id");
    k.kind = r.text("kind");
    k.user_id = r.opt_integer("user_id");
    k.org_id = r.opt_integer("org_id");
    k.name = r.text("name");
    k.token_prefix = r.text("token_prefix");
    k.scopes = split_scopes(r.text("scopes"));
    k.created_at = r.text("created_at");
    k.last_used_at = r.opt_text("last_used_at");
    k.revoked_at = r.opt_text("revoked_at");
    k.revoked_reason = r.opt_text("revoked_reason");
    return k;
}

std::vector<KeyRow> read_keys(store::Statement& st) {
    std::vector<KeyRow> out;
    store::Row r(st);
    while (st.step()) out.push_back(read_key(r));
    return out;
}

}  // namespace

std::int64_t insert_key(store::Connection& c, const NewKey& k) {
    c.prepare(
         "INSERT INTO agent_keys (kind, user_id, org_id, name, token_hash, token_prefix, scopes, "
         "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind_all(k.kind, k.user_id, k.org_id, k.name, k.token_hash, k.token_prefix,
                  join_scopes(k.scopes), k.created_by, store::now_iso())
        .run();
    // Must be read on this connection before another insert, or it would name a different row.
    return c.last_insert_id();
}

std::optional<KeyRow> find_key(store::Connection& c, std::int64_t id) {
    auto st = c.prepare(std::string("SELECT ") + kKeyColumns +
                        " FROM agent_keys k WHERE k.id = ? AND k.deleted_at IS NULL");
    st.bind(1, id);
    auto rows = read_keys(st);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<KeyRow> user_keys(store::Connection& c, std::int64_t user_id, const std::string& kind) {
    auto st = c.prepare(std::string("SELECT ") + kKeyColumns +
                        " FROM agent_keys k WHERE k.user_id = ? AND k.kind = ? AND "
                        "k.deleted_at IS NULL ORDER BY k.id");
    st.bind_all(user_id, kind);
    return read_keys(st);
}

std::vector<KeyRow> operator_keys(store::Connection& c) {
    auto st = c.prepare(std::string("SELECT ") + kKeyColumns +
                        " FROM agent_keys k WHERE k.kind = 'operator' AND k.deleted_at IS NULL "
                        "ORDER BY k.id");
    return read_keys(st);
}

std::vector<KeyRow> keys_without_firm(store::Connection& c) {
    auto st = c.prepare(std::string("SELECT ") + kKeyColumns +
                        " FROM agent_keys k WHERE k.org_id IS NULL AND k.deleted_at IS NULL "
                        "ORDER BY k.id");
    return read_keys(st);
}

bool revoke_key(store::Connection& c, std::int64_t id, const std::string& reason) {
    // The key and its sessions change in one transaction, so the revocation is not committed with
    // its sessions left open.
    store::Transaction tx(c);
    c.prepare(
         "UPDATE agent_keys SET revoked_at = ?, revoked_reason = ? WHERE id = ? AND "
         "revoked_at IS NULL AND deleted_at IS NULL")
        .bind_all(store::now_iso(), reason, id)
        .run();
    // Read before the session UPDATE, which would replace the count. A key already revoked gives 0
    // and keeps its first time and reason.
    const bool changed = c.changes() > 0;
    if (changed) {
        c.prepare("UPDATE mcp_sessions SET ended_at = ? WHERE key_id = ? AND ended_at IS NULL")
            .bind_all(store::now_iso(), id)
            .run();
    }
    tx.commit();
    return changed;
}

// Testing last_used_at in the same statement closes the gap between choosing a key and revoking
// it: a key used in between is left active.
bool revoke_unused_key(store::Connection& c, std::int64_t id, const std::string& reason) {
    c.prepare(
         "UPDATE agent_keys SET revoked_at = ?, revoked_reason = ? WHERE id = ? AND "
         "revoked_at IS NULL AND last_used_at IS NULL AND deleted_at IS NULL")
        .bind_all(store::now_iso(), reason, id)
        .run();
    return c.changes() > 0;
}

// The reason must equal the stored one, so a key revoked for another cause stays revoked; an
// active key has a NULL reason and matches nothing.
bool restore_key(store::Connection& c, std::int64_t id, const std::string& reason) {
    c.prepare(
         "UPDATE agent_keys SET revoked_at = NULL, revoked_reason = NULL WHERE id = ? AND "
         "revoked_reason = ? AND deleted_at IS NULL")
        .bind_all(id, reason)
        .run();
    return c.changes() > 0;
}

// The row is only marked, so log entries still refer to an existing key. Once marked, it is gone
// from the reads and restore_key refuses it.
bool delete_revoked_key(store::Connection& c, std::int64_t id) {
    c.prepare(
         "UPDATE agent_keys SET deleted_at = ? WHERE id = ? AND revoked_at IS NOT NULL AND "
         "deleted_at IS NULL")
        .bind_all(store::now_iso(), id)
        .run();
    return c.changes() > 0;
}

// No deleted_at test is needed: only revoked keys can be deleted and restore_key refuses deleted
// ones, so an unrevoked key is not a deleted one.
std::size_t revoke_user_keys(store::Connection& c, std::int64_t user_id, bool personal_only) {
    const auto now = store::now_iso();
    const char* kind_rule = personal_only ? " AND kind = 'personal'" : "";
    // Sessions go first, because the subquery finds the keys by revoked_at IS NULL; after the key
    // update it would find none.
    c.prepare(std::string("UPDATE mcp_sessions SET ended_at = ? WHERE ended_at IS NULL AND "
                          "key_id IN (SELECT id FROM agent_keys WHERE user_id = ? AND "
                          "revoked_at IS NULL") +
              kind_rule + ")")
        .bind_all(now, user_id)
        .run();
    c.prepare(std::string("UPDATE agent_keys SET revoked_at = ?, revoked_reason = "
                          "'access_change' WHERE user_id = ? AND revoked_at IS NULL") +
              kind_rule)
        .bind_all(now, user_id)
        .run();
    return static_cast<std::size_t>(c.changes());
}

// A revoked key is still returned, with revoked_at set, so the caller has to test that as well as
// owner_active.
std::optional<PresentedKey> key_by_hash(store::Connection& c, const std::string& token_hash) {
    auto st = c.prepare(std::string("SELECT ") + kKeyColumns +
                        ", u.is_active AS owner_active, u.removed_at AS owner_removed_at, "
                        "u.role AS owner_role, u.org_id AS owner_org_id, u.email AS owner_email "
                        "FROM agent_keys k LEFT JOIN users u ON u.id = k.user_id "
                        "WHERE k.token_hash = ? AND k.deleted_at IS NULL");
    st.bind(1, token_hash);
    store::Row r(st);
    if (!st.step()) return std::nullopt;
    PresentedKey p;
    p.key = read_key(r);
    if (p.key.kind == "operator") {
        p.owner_active = true;
        p.owner_role = "admin";
    } else {
        // Under the LEFT JOIN a missing owner gives NULLs, which read as inactive with an empty
        // role.
        p.owner_active =
            r.opt_integer("owner_active").value_or(0) != 0 && r.is_null("owner_removed_at");
        p.owner_role = r.opt_text("owner_role").value_or("");
        p.owner_org_id = r.opt_integer("owner_org_id");
        p.owner_email = r.opt_text("owner_email").value_or("");
    }
    return p;
}

// After a use written at 12:00:00, a call at 12:00:30 changes nothing and one at 12:01:01 writes
// again. The times are compared as stored, so both helpers must give the same ISO format.
void touch_last_used(store::Connection& c, std::int64_t key_id) {
    c.prepare(
         "UPDATE agent_keys SET last_used_at = ? WHERE id = ? AND (last_used_at IS NULL OR "
         "last_used_at < ?)")
        .bind_all(store::now_iso(), key_id, store::iso_from_now(-60))
        .run();
}

void log_call(store::Connection& c, std::int64_t key_id, const std::string& tool,
              const std::string& status) {
    c.prepare("INSERT INTO agent_key_calls (key_id, tool, status, at) VALUES (?, ?, ?, ?)")
        .bind_all(key_id, tool, status, store::now_iso())
        .run();
}

std::int64_t call_count(store::Connection& c, std::int64_t key_id) {
    auto st = c.prepare("SELECT COUNT(*) AS n FROM agent_key_calls WHERE key_id = ?");
    st.bind(1, key_id);
    st.step();
    return st.get_int(0);
}

void insert_session(store::Connection& c, const std::string& id, std::int64_t key_id,
                    const std::string& protocol_version) {
    c.prepare(
         "INSERT INTO mcp_sessions (id, key_id, protocol_version, created_at) VALUES (?, ?, ?, ?)")
        .bind_all(id, key_id, protocol_version, store::now_iso())
        .run();
}

// An ended session is still found, with ended true, so the caller can tell it from an unknown id,
// which gives nullopt.
std::optional<SessionRow> find_session(store::Connection& c, const std::string& id) {
    auto st = c.prepare("SELECT key_id, protocol_version, ended_at FROM mcp_sessions WHERE id = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return SessionRow{st.get_int(0), st.get_text(1), !st.is_null(2)};
}

void end_session(store::Connection& c, const std::string& id) {
    c.prepare("UPDATE mcp_sessions SET ended_at = ? WHERE id = ? AND ended_at IS NULL")
        .bind_all(store::now_iso(), id)
        .run();
}

}  // namespace merid::server::agents
