-- Every report run, for audit: who ran which template with which filters, when, how many rows
-- it returned, its status, and the SHA-256 of the run exactly as it was sent.
CREATE TABLE report_runs (
    id             INTEGER PRIMARY KEY,
    run_id         TEXT NOT NULL UNIQUE,
    template_id    TEXT NOT NULL,
    user_id        INTEGER REFERENCES users(id) ON DELETE SET NULL,
    filters_json   TEXT NOT NULL,
    status         TEXT NOT NULL,
    row_count      INTEGER NOT NULL,
    result_sha256  TEXT NOT NULL,
    generated_at   TEXT NOT NULL
);
CREATE INDEX report_runs_user ON report_runs(user_id, generated_at);
CREATE INDEX report_runs_template ON report_runs(template_id, generated_at);
