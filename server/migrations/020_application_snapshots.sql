-- Sealed application snapshots: how the law applies to a case's facts, as of one record. The
-- sealed columns never change and a sealed row is never deleted while its case exists; review
-- and freshness live beside them.
CREATE TABLE application_snapshots (
    id                 INTEGER PRIMARY KEY,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    snapshot_version   INTEGER NOT NULL,
    snapshot_json      TEXT NOT NULL,      -- canonical JSON of the sealed content
    snapshot_digest    TEXT NOT NULL,      -- SHA-256 (hex) of snapshot_json
    record_manifest    TEXT NOT NULL,      -- JSON: the live documents and types it was built from
    sealed_by          TEXT NOT NULL,
    created_at         TEXT NOT NULL,
    review_state       TEXT NOT NULL DEFAULT 'unreviewed',
    review_note        TEXT,
    reviewed_by        INTEGER REFERENCES users(id) ON DELETE SET NULL,
    reviewed_at        TEXT,
    stale_at           TEXT,
    stale_reason       TEXT,
    superseded_by_id   INTEGER REFERENCES application_snapshots(id),
    UNIQUE (case_id, snapshot_version)
);
CREATE INDEX application_snapshots_case ON application_snapshots(case_id, id);

CREATE TRIGGER application_snapshots_sealed
BEFORE UPDATE OF case_id, snapshot_version, snapshot_json, snapshot_digest, record_manifest,
                 sealed_by, created_at ON application_snapshots
BEGIN
    SELECT RAISE(ABORT, 'sealed snapshot columns cannot change');
END;

CREATE TRIGGER application_snapshots_kept
BEFORE DELETE ON application_snapshots
WHEN EXISTS (SELECT 1 FROM cases WHERE id = OLD.case_id)
BEGIN
    SELECT RAISE(ABORT, 'sealed snapshots cannot be deleted');
END;
