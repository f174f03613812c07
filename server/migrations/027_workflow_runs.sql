-- Drafting workflow runs: one row per run of a template on a case, driven by a `workflow.run`
-- job. `stage` is the step the job is on; what an earlier step produced is kept in
-- `work_json`, so a run cut short redoes only its own step. The finished draft is stored by
-- SHA-256 in the document file store (`docx_sha256`) and as text (`output`).
CREATE TABLE workflow_runs (
    run_id           TEXT PRIMARY KEY,
    template_id      TEXT NOT NULL,
    case_id          INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    job_id           INTEGER REFERENCES jobs(id) ON DELETE SET NULL,
    status           TEXT NOT NULL DEFAULT 'queued'
                       CHECK (status IN ('queued','running','complete','failed')),
    stage            TEXT NOT NULL DEFAULT 'queued',
    work_json        TEXT NOT NULL DEFAULT '{}',
    output           TEXT,
    docx_sha256      TEXT,
    file_name        TEXT,
    created_by       TEXT NOT NULL,
    created_by_user  INTEGER REFERENCES users(id) ON DELETE SET NULL,
    provider_user    INTEGER REFERENCES users(id) ON DELETE SET NULL,  -- whose model provider drafts; NULL: the local drafter alone
    drafter          TEXT,
    started_at       TEXT NOT NULL,
    completed_at     TEXT,
    error            TEXT,
    attempts         INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX workflow_runs_case ON workflow_runs(case_id, started_at);
-- At most one queued or running run of a template on a case.
CREATE UNIQUE INDEX workflow_runs_active ON workflow_runs(case_id, template_id)
    WHERE status IN ('queued','running');
