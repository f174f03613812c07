-- Exhibit exports: one row per export job. The built file lives under the data directory's
-- `exports/` until its links expire; the two capability links are stored only as SHA-256 hashes
-- of tokens the service derives from `link_nonce` with its own key.
CREATE TABLE exhibit_exports (
    job_id              INTEGER PRIMARY KEY REFERENCES jobs(id) ON DELETE CASCADE,
    case_id             INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    format              TEXT NOT NULL CHECK (format IN ('binder','zip')),
    requested_by        INTEGER REFERENCES users(id) ON DELETE SET NULL,
    file_name           TEXT,
    file_size           INTEGER,
    link_nonce          TEXT,
    download_token_hash TEXT UNIQUE,
    share_token_hash    TEXT UNIQUE,
    expires_at          TEXT,
    expired_at          TEXT,
    created_at          TEXT NOT NULL
);
CREATE INDEX exhibit_exports_case ON exhibit_exports(case_id);
CREATE INDEX exhibit_exports_expiry ON exhibit_exports(expires_at) WHERE expired_at IS NULL;
