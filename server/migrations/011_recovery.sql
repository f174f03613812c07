-- Recovery of documents whose processing failed or found nothing usable.

-- The retries people (or a bulk recovery) asked for, limited per document; apart from the
-- attempts a single processing job makes on its own.
ALTER TABLE documents ADD COLUMN retry_count INTEGER NOT NULL DEFAULT 0;
-- Who set the document aside, and when; the row and its history stay.
ALTER TABLE documents ADD COLUMN dismissed_at TEXT;
ALTER TABLE documents ADD COLUMN dismissed_by INTEGER REFERENCES users(id) ON DELETE SET NULL;

-- A job is not claimed before `not_before` (back-off and waits). `parent_id` names the bulk job
-- that queued it.
ALTER TABLE jobs ADD COLUMN not_before TEXT;
ALTER TABLE jobs ADD COLUMN parent_id INTEGER REFERENCES jobs(id) ON DELETE SET NULL;
CREATE INDEX jobs_document ON jobs(document_id, state);
CREATE INDEX jobs_parent ON jobs(parent_id) WHERE parent_id IS NOT NULL;
-- One bulk retry per case waits or runs at a time.
CREATE UNIQUE INDEX jobs_one_open_case_retry ON jobs(case_id)
    WHERE kind = 'case.retry_failed' AND state IN ('queued', 'running');
