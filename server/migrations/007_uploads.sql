-- Uploads: documents filed unprocessed until a batch run takes them, and updated versions that
-- replace an earlier document of their case once they can be queried.
ALTER TABLE documents ADD COLUMN staged_at TEXT;  -- set while filed unprocessed
CREATE INDEX documents_staged ON documents(case_id) WHERE staged_at IS NOT NULL;

-- Duplicate checks of an upload read these.
CREATE INDEX documents_case_sha ON documents(case_id, sha256);
CREATE INDEX documents_case_filename ON documents(case_id, filename);

-- An updated version of a document: `pending` until the new document has been processed, then
-- `applied` (the old one is superseded by it) or `refused` (the old one stays operative).
CREATE TABLE document_supersessions (
    new_document_id  INTEGER PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
    old_document_id  INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    status           TEXT NOT NULL DEFAULT 'pending'
                       CHECK (status IN ('pending','applied','refused')),
    reason           TEXT,
    created_at       TEXT NOT NULL,
    decided_at       TEXT
);
CREATE INDEX document_supersessions_old ON document_supersessions(old_document_id);
