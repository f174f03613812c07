-- Files an intake run held for a person instead of filing them: one naming another case
-- (`case_match`, with the match, its score and the passage that decided it), one naming a case
-- outside the portfolio (`outside_portfolio`, no confidence), or a near-duplicate (same name,
-- other bytes, `near_duplicate`). A decision is made once, by someone, at a time; a rejected
-- file keeps its row but not its bytes (`sha256` NULL).
CREATE TABLE staged_intakes (
    id                 INTEGER PRIMARY KEY,
    run_id             INTEGER REFERENCES intake_runs(id) ON DELETE SET NULL,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    filename           TEXT NOT NULL,
    source             TEXT NOT NULL,
    content_type       TEXT NOT NULL,
    sha256             TEXT REFERENCES blobs(sha256),
    size               INTEGER NOT NULL,
    reason             TEXT NOT NULL
                         CHECK (reason IN ('case_match','outside_portfolio','near_duplicate')),
    match_case_id      INTEGER REFERENCES cases(id) ON DELETE SET NULL,
    confidence         REAL,
    match_page         INTEGER,
    match_char_start   INTEGER,
    match_char_end     INTEGER,
    match_quote        TEXT,
    near_duplicate_of  INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    staging_status     TEXT NOT NULL DEFAULT 'pending'
                         CHECK (staging_status IN ('pending','approved','rejected')),
    decided_by         INTEGER REFERENCES users(id) ON DELETE SET NULL,
    decided_at         TEXT,
    document_id        INTEGER REFERENCES documents(id) ON DELETE SET NULL,
    created_at         TEXT NOT NULL
);
CREATE INDEX staged_intakes_case ON staged_intakes(case_id, staging_status);
CREATE INDEX staged_intakes_match ON staged_intakes(match_case_id);
