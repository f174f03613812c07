-- A user's own chat-model provider keys, sealed with the data directory's key (never in clear).
CREATE TABLE model_provider_keys (
    user_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    provider    TEXT NOT NULL CHECK (provider IN ('anthropic', 'openai', 'gemini', 'xai')),
    sealed_key  TEXT NOT NULL,
    created_at  TEXT NOT NULL,
    updated_at  TEXT NOT NULL,
    PRIMARY KEY (user_id, provider)
);
