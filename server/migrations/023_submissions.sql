-- Case submissions: a client firm's case folder, declared as a manifest, uploaded file by file
-- into a draft, submitted for review, then approved onto a case or returned with a reason.
CREATE TABLE submissions (
    id             INTEGER PRIMARY KEY,
    org_id         INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,
    submitted_by   INTEGER REFERENCES users(id) ON DELETE SET NULL,
    case_caption   TEXT,
    status         TEXT NOT NULL DEFAULT 'draft'
                     CHECK (status IN ('draft','submitted','approved','rejected')),
    file_count     INTEGER NOT NULL,
    total_bytes    INTEGER NOT NULL,
    cost_estimate  TEXT NOT NULL DEFAULT '{}',   -- JSON object
    reject_reason  TEXT,
    case_id        INTEGER REFERENCES cases(id) ON DELETE SET NULL,
    created_at     TEXT NOT NULL,
    updated_at     TEXT NOT NULL,               -- last change by the client (housekeeping)
    submitted_at   TEXT,
    decided_at     TEXT,
    files_purged_at TEXT
);
CREATE INDEX submissions_org ON submissions(org_id, id);
CREATE INDEX submissions_status ON submissions(status, updated_at);

-- One manifest entry; `sha256` is set once its bytes are stored.
CREATE TABLE submission_files (
    id             INTEGER PRIMARY KEY,
    submission_id  INTEGER NOT NULL REFERENCES submissions(id) ON DELETE CASCADE,
    position       INTEGER NOT NULL,
    name           TEXT NOT NULL,
    size           INTEGER NOT NULL,
    content_type   TEXT,
    flags          TEXT NOT NULL DEFAULT '[]',  -- JSON array of flag names
    sha256         TEXT,
    stored_size    INTEGER,
    uploaded_at    TEXT,
    UNIQUE (submission_id, position)
);
CREATE INDEX submission_files_sha ON submission_files(sha256) WHERE sha256 IS NOT NULL;
