-- Keys that outside agents present at the MCP gateway. One table for the three kinds: a user's
-- own key ('personal'), a key an administrator issues for a user ('user') and an operator key
-- ('operator', bound to no user and no firm). Only the SHA-256 of a key is kept; `token_prefix`
-- is its first 12 characters, for recognition. A deleted key keeps its row (hidden) so its
-- usage history stays attributable.
CREATE TABLE agent_keys (
    id               INTEGER PRIMARY KEY,
    kind             TEXT NOT NULL CHECK (kind IN ('personal','user','operator')),
    user_id          INTEGER REFERENCES users(id),  -- NULL for operator keys
    org_id           INTEGER REFERENCES firms(id),  -- the owner's firm at issue
    name             TEXT NOT NULL,
    token_hash       TEXT NOT NULL UNIQUE,
    token_prefix     TEXT NOT NULL,
    scopes           TEXT NOT NULL,                 -- space-separated
    created_by       INTEGER REFERENCES users(id),
    created_at       TEXT NOT NULL,
    last_used_at     TEXT,
    revoked_at       TEXT,
    revoked_reason   TEXT,                          -- 'manual' | 'unused_test' | 'access_change'
    deleted_at       TEXT,
    CHECK ((kind = 'operator') = (user_id IS NULL))
);
CREATE INDEX agent_keys_user ON agent_keys(user_id);

-- One row per gateway call: which key, which tool (or method), how it ended, when. Never the
-- arguments.
CREATE TABLE agent_key_calls (
    id       INTEGER PRIMARY KEY,
    key_id   INTEGER NOT NULL REFERENCES agent_keys(id),
    tool     TEXT NOT NULL,
    status   TEXT NOT NULL,
    at       TEXT NOT NULL
);
CREATE INDEX agent_key_calls_key ON agent_key_calls(key_id, at);

-- MCP sessions opened at `initialize`, each bound to the key that opened it.
CREATE TABLE mcp_sessions (
    id                TEXT PRIMARY KEY,
    key_id            INTEGER NOT NULL REFERENCES agent_keys(id),
    protocol_version  TEXT NOT NULL,
    created_at        TEXT NOT NULL,
    ended_at          TEXT
);
