-- The court docket mirror: one row per case with the state of its last sync, the docket rows
-- keyed by the provider's own entry id, the acquisitions of filed documents, and the decisions
-- people made about matching docket rows to documents already on file.
CREATE TABLE docket_mirrors (
    case_id              INTEGER PRIMARY KEY REFERENCES cases(id) ON DELETE CASCADE,
    nyscef_index_number  TEXT,
    provider_name        TEXT,
    last_synced_at       TEXT,
    refresh_status       TEXT CHECK (refresh_status IN ('queued','refreshing','complete','failed')),
    refresh_error        TEXT,
    refresh_progress     TEXT,
    sync_generation      INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE docket_entries (
    id                    INTEGER PRIMARY KEY,
    case_id               INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    provider_entry_id     TEXT NOT NULL,
    position              INTEGER NOT NULL DEFAULT 0,  -- order within the synced docket
    docket_number         INTEGER,
    document_filed_date   TEXT,
    docket_entry_date     TEXT,
    document_name         TEXT,
    document_description  TEXT,
    entry_text            TEXT,
    entry_kind            TEXT NOT NULL CHECK (entry_kind IN ('document','event')),
    requires_order        INTEGER NOT NULL DEFAULT 0,
    provider_document_id  TEXT,
    provider_case_id      TEXT,
    source_case_number    TEXT,
    source_caption        TEXT,
    source_is_primary     INTEGER NOT NULL DEFAULT 1,
    linked_document_id    INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    link_origin           TEXT CHECK (link_origin IN ('acquired','matched')),
    seen_generation       INTEGER NOT NULL DEFAULT 0,
    created_at            TEXT NOT NULL,
    updated_at            TEXT NOT NULL,
    UNIQUE (case_id, provider_entry_id)
);
CREATE INDEX docket_entries_case_order ON docket_entries(case_id, position);
CREATE INDEX docket_entries_number ON docket_entries(case_id, docket_number);
CREATE INDEX docket_entries_provider_doc ON docket_entries(case_id, provider_document_id);
CREATE INDEX docket_entries_filed ON docket_entries(case_id, document_filed_date);
CREATE INDEX docket_entries_linked ON docket_entries(linked_document_id)
    WHERE linked_document_id IS NOT NULL;

-- One acquisition of a docket row's document (its id is the `queue_id`): a download, or a court
-- retrieval ordered first. `docket_entry_id` turns NULL when the row leaves the mirror.
CREATE TABLE docket_acquisitions (
    id                 INTEGER PRIMARY KEY,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    docket_entry_id    INTEGER REFERENCES docket_entries(id) ON DELETE SET NULL,
    job_id             INTEGER REFERENCES jobs(id) ON DELETE SET NULL,
    mode               TEXT NOT NULL CHECK (mode IN ('download','order')),
    status             TEXT NOT NULL CHECK (status IN ('queued','fetching_metadata','ordering',
                           'downloading','storing','processing','acquired','failed',
                           'quota_blocked')),
    progress           TEXT,
    error              TEXT,
    provider_document_id TEXT,
    order_id           TEXT,
    document_id        INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    purchased          INTEGER NOT NULL DEFAULT 0,  -- counted against the monthly limit
    requested_by       INTEGER REFERENCES users(id) ON DELETE SET NULL,
    created_at         TEXT NOT NULL,
    updated_at         TEXT NOT NULL
);
CREATE INDEX docket_acquisitions_entry ON docket_acquisitions(docket_entry_id, id);
CREATE INDEX docket_acquisitions_month ON docket_acquisitions(created_at) WHERE purchased = 1;
-- One acquisition per docket row waits or runs at a time.
CREATE UNIQUE INDEX docket_acquisitions_one_open ON docket_acquisitions(docket_entry_id)
    WHERE status IN ('queued','fetching_metadata','ordering','downloading','storing','processing');

-- Who linked, declined or unlinked a docket row and a document, when, with the evidence then.
-- Kept by the provider's entry id too, so a decline outlives the row leaving and returning.
CREATE TABLE docket_decisions (
    id                 INTEGER PRIMARY KEY,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    docket_entry_id    INTEGER REFERENCES docket_entries(id) ON DELETE SET NULL,
    provider_entry_id  TEXT NOT NULL,
    document_id      INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    decision         TEXT NOT NULL CHECK (decision IN ('linked','declined','unlinked')),
    candidate_key    TEXT,
    tier             TEXT,
    reason           TEXT,
    decided_by       INTEGER REFERENCES users(id) ON DELETE SET NULL,
    decided_at       TEXT NOT NULL
);
CREATE INDEX docket_decisions_pair ON docket_decisions(case_id, provider_entry_id, document_id);
CREATE INDEX docket_decisions_case ON docket_decisions(case_id, decision);

-- One metadata sync per case waits or runs at a time.
CREATE UNIQUE INDEX jobs_one_open_docket_refresh ON jobs(case_id)
    WHERE kind = 'docket.refresh' AND state IN ('queued', 'running');
