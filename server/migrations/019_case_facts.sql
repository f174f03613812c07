-- Facts derived from a case's documents, each quoting the document text at its place (UTF-16
-- units of the document text), and which documents were read at which extractor version.
CREATE TABLE case_facts (
    id                 INTEGER PRIMARY KEY,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    document_id        INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    fact_key           TEXT NOT NULL,
    value              TEXT NOT NULL,
    normalized_value   TEXT NOT NULL,
    chunk_id           INTEGER REFERENCES chunks(id) ON DELETE SET NULL,
    chunk_index        INTEGER NOT NULL,
    page               INTEGER NOT NULL,
    char_start         INTEGER NOT NULL,
    char_end           INTEGER NOT NULL,
    quote              TEXT NOT NULL,
    method             TEXT NOT NULL,          -- 'rule', or the model that wrote it
    confidence         REAL NOT NULL,
    extractor_version  TEXT NOT NULL,
    created_at         TEXT NOT NULL,
    UNIQUE (document_id, fact_key, normalized_value, char_start)
);
CREATE INDEX case_facts_case ON case_facts(case_id, fact_key);

-- One row per document read for facts: `extracted` at a version, or `failed` (for good once
-- `attempts` reaches the limit).
CREATE TABLE document_extractions (
    document_id        INTEGER PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    extractor_version  TEXT NOT NULL,
    state              TEXT NOT NULL CHECK (state IN ('extracted', 'failed')),
    fact_count         INTEGER NOT NULL DEFAULT 0,
    attempts           INTEGER NOT NULL DEFAULT 0,
    error              TEXT,
    updated_at         TEXT NOT NULL
);
CREATE INDEX document_extractions_case ON document_extractions(case_id);

-- The statutory evaluation of a case, rebuilt from its facts by each run.
CREATE TABLE labor_law_analyses (
    case_id        INTEGER PRIMARY KEY REFERENCES cases(id) ON DELETE CASCADE,
    analysis_json  TEXT NOT NULL,
    input_digest   TEXT NOT NULL,
    built_at       TEXT NOT NULL
);

-- Rule-made action items are keyed per case, so a rerun updates them in place.
ALTER TABLE action_items ADD COLUMN rule_key TEXT;
ALTER TABLE action_items ADD COLUMN updated_at TEXT;
CREATE UNIQUE INDEX action_items_rule ON action_items(case_id, rule_key) WHERE rule_key IS NOT NULL;

-- A briefing's citations, in the shape the assistant's answers keep.
ALTER TABLE case_briefings ADD COLUMN citations_json TEXT;
ALTER TABLE case_briefings ADD COLUMN input_digest TEXT;

-- At most one open intelligence run and one open briefing run per case.
CREATE UNIQUE INDEX jobs_one_open_case_extract ON jobs(case_id)
    WHERE kind = 'case.extract' AND state IN ('queued', 'running');
CREATE UNIQUE INDEX jobs_one_open_case_brief ON jobs(case_id)
    WHERE kind = 'case.brief' AND state IN ('queued', 'running');
