-- Intake runs: a folder of an outside source (a Google Drive folder, a folder on this server)
-- taken into one case by a durable chain of jobs, with the state of every file it found.
CREATE TABLE intake_runs (
    id                 INTEGER PRIMARY KEY,
    workflow_id        TEXT NOT NULL UNIQUE,
    source             TEXT NOT NULL CHECK (source IN ('google_drive','local_folder')),
    folder_ref         TEXT NOT NULL,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    claimant_name      TEXT,             -- set when the run created its case
    created_case       INTEGER NOT NULL DEFAULT 0,
    with_briefing      INTEGER NOT NULL DEFAULT 0,
    model              TEXT,
    margin_multiplier  REAL,
    status             TEXT NOT NULL DEFAULT 'RUNNING'
                         CHECK (status IN ('RUNNING','COMPLETED','FAILED')),
    error              TEXT,
    started_by         INTEGER REFERENCES users(id) ON DELETE SET NULL,
    created_at         TEXT NOT NULL,
    finished_at        TEXT
);
-- One run per folder and target case at a time.
CREATE UNIQUE INDEX intake_runs_one_running ON intake_runs(source, folder_ref, case_id)
    WHERE status = 'RUNNING';

-- Every file a run found. `pending` until its step settles it: `skipped` (with the reason),
-- `duplicate` (these bytes are on file), `held` (a staged intake waits for a person), `filed`
-- (a document of the case), `failed` (with the reason).
CREATE TABLE intake_files (
    id              INTEGER PRIMARY KEY,
    run_id          INTEGER NOT NULL REFERENCES intake_runs(id) ON DELETE CASCADE,
    source_file_id  TEXT NOT NULL,
    name            TEXT NOT NULL,
    folder_path     TEXT NOT NULL DEFAULT '',
    mime_type       TEXT NOT NULL DEFAULT '',
    declared_size   INTEGER,
    exported        INTEGER NOT NULL DEFAULT 0,  -- a Docs-native file, exported to PDF
    state           TEXT NOT NULL DEFAULT 'pending'
                      CHECK (state IN ('pending','skipped','duplicate','held','filed','failed')),
    reason          TEXT,
    sha256          TEXT,
    size            INTEGER,
    document_id     INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    attempts        INTEGER NOT NULL DEFAULT 0,
    UNIQUE (run_id, source_file_id)
);
CREATE INDEX intake_files_run_state ON intake_files(run_id, state);
