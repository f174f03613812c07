-- The product's store. Timestamps are UTC ISO 8601 text; dates of loss and other calendar
-- dates are YYYY-MM-DD text. JSON columns hold text that the service parses.

CREATE TABLE firms (
    id          INTEGER PRIMARY KEY,
    name        TEXT NOT NULL UNIQUE,
    is_active   INTEGER NOT NULL DEFAULT 1,
    created_at  TEXT NOT NULL
);

CREATE TABLE users (
    id              INTEGER PRIMARY KEY,
    email           TEXT NOT NULL UNIQUE,          -- lower-case
    full_name       TEXT,
    role            TEXT NOT NULL CHECK (role IN ('admin','attorney','cfo','viewer')),
    org_id          INTEGER REFERENCES firms(id),
    color           TEXT,                          -- palette slug or NULL
    password_hash   TEXT,                          -- argon2id; NULL until a password is set
    google_subject  TEXT UNIQUE,                   -- identity-provider subject, when linked
    is_active       INTEGER NOT NULL DEFAULT 1,
    is_system       INTEGER NOT NULL DEFAULT 0,    -- the operator's account: never removed
    created_at      TEXT NOT NULL,
    last_login_at   TEXT
);
CREATE INDEX users_org ON users(org_id);

-- Refresh tokens are stored as SHA-256 of the token. A family is one sign-in; rotation keeps
-- the family, and presenting a rotated token again revokes the whole family.
CREATE TABLE refresh_tokens (
    id           INTEGER PRIMARY KEY,
    user_id      INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    family_id    TEXT NOT NULL,
    token_hash   TEXT NOT NULL UNIQUE,
    created_at   TEXT NOT NULL,
    expires_at   TEXT NOT NULL,
    rotated_at   TEXT,
    revoked_at   TEXT
);
CREATE INDEX refresh_tokens_family ON refresh_tokens(family_id);
CREATE INDEX refresh_tokens_user ON refresh_tokens(user_id);

-- Single-use account links (invitations and password resets), stored hashed.
CREATE TABLE account_links (
    id               INTEGER PRIMARY KEY,
    user_id          INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    purpose          TEXT NOT NULL CHECK (purpose IN ('invite','password_reset')),
    token_hash       TEXT NOT NULL UNIQUE,
    created_at       TEXT NOT NULL,
    expires_at       TEXT NOT NULL,
    used_at          TEXT,
    delivery_status  TEXT
);
CREATE INDEX account_links_user ON account_links(user_id);

-- Failed sign-ins, per account and per client address, for throttling.
CREATE TABLE sign_in_failures (
    scope      TEXT NOT NULL CHECK (scope IN ('account','address')),
    subject    TEXT NOT NULL,
    at         TEXT NOT NULL
);
CREATE INDEX sign_in_failures_subject ON sign_in_failures(scope, subject, at);

CREATE TABLE user_preferences (
    user_id     INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    prefs_json  TEXT NOT NULL,
    updated_at  TEXT NOT NULL
);

CREATE TABLE telemetry_events (
    id           INTEGER PRIMARY KEY,
    user_id      INTEGER REFERENCES users(id) ON DELETE SET NULL,
    name         TEXT NOT NULL,
    duration_ms  INTEGER NOT NULL,
    path         TEXT NOT NULL,
    metadata     TEXT NOT NULL,
    received_at  TEXT NOT NULL
);
CREATE INDEX telemetry_events_name ON telemetry_events(name, received_at);

CREATE TABLE cases (
    id                   INTEGER PRIMARY KEY,
    case_caption         TEXT NOT NULL,
    claimant_name        TEXT,
    nyscef_index_number  TEXT,
    court                TEXT,
    county               TEXT,
    operating_entity     TEXT,
    accident_date        TEXT,
    is_priority          INTEGER NOT NULL DEFAULT 0,
    case_status          TEXT,
    case_stage           TEXT,
    plaintiff_employer   TEXT,
    employer             TEXT,
    defense_firm         TEXT,
    assigned_judge       TEXT,
    ias_part             TEXT,
    next_appearance      TEXT,
    trial_date           TEXT,
    is_skeleton          INTEGER NOT NULL DEFAULT 0,
    last_docket_count    INTEGER,
    details_json         TEXT NOT NULL DEFAULT '{}',  -- facts used to write documents and briefings
    created_at           TEXT NOT NULL,
    updated_at           TEXT NOT NULL
);
CREATE INDEX cases_county ON cases(county);

-- Who sees a case: members of a granted firm, and users granted directly.
CREATE TABLE firm_case_grants (
    firm_id  INTEGER NOT NULL REFERENCES firms(id) ON DELETE CASCADE,
    case_id  INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    PRIMARY KEY (firm_id, case_id)
);
CREATE INDEX firm_case_grants_case ON firm_case_grants(case_id);

CREATE TABLE user_case_grants (
    user_id  INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    case_id  INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    PRIMARY KEY (user_id, case_id)
);
CREATE INDEX user_case_grants_case ON user_case_grants(case_id);

CREATE TABLE case_assignments (
    case_id     INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    user_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    role        TEXT NOT NULL CHECK (role IN ('assigned','lead','case_admin')),
    created_at  TEXT NOT NULL,
    PRIMARY KEY (case_id, user_id)
);
CREATE INDEX case_assignments_user ON case_assignments(user_id);

CREATE TABLE case_counsel (
    id                 INTEGER PRIMARY KEY,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    role               TEXT NOT NULL,
    counsel_firm_name  TEXT NOT NULL
);
CREATE INDEX case_counsel_case ON case_counsel(case_id);

CREATE TABLE case_field_corrections (
    id                  INTEGER PRIMARY KEY,
    case_id             INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    field               TEXT NOT NULL,
    old_value           TEXT,
    new_value           TEXT,
    source_document_id  INTEGER,
    source_note         TEXT,
    user_id             INTEGER REFERENCES users(id) ON DELETE SET NULL,
    at                  TEXT NOT NULL
);
CREATE INDEX case_field_corrections_case ON case_field_corrections(case_id, at);

CREATE TABLE case_notes (
    id                      INTEGER PRIMARY KEY,
    case_id                 INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    content                 TEXT NOT NULL,
    tag                     TEXT CHECK (tag IS NULL OR tag IN
                              ('strategy','coverage','discovery','settlement','alert')),
    author                  TEXT,
    author_color            TEXT,
    created_by              INTEGER REFERENCES users(id) ON DELETE SET NULL,
    source_conversation_id  TEXT,
    source_message_id       TEXT,
    created_at              TEXT NOT NULL
);
CREATE INDEX case_notes_case ON case_notes(case_id, created_at);
CREATE UNIQUE INDEX case_notes_promotion
    ON case_notes(case_id, source_conversation_id, source_message_id)
    WHERE source_conversation_id IS NOT NULL AND source_message_id IS NOT NULL;

CREATE TABLE coverages (
    id                    INTEGER PRIMARY KEY,
    case_id               INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    coverage_basis        TEXT,
    coverage_status       TEXT,
    carrier               TEXT,
    policy_number         TEXT,
    policy_start          TEXT,
    policy_end            TEXT,
    per_occurrence_limit  INTEGER,
    aggregate_limit       INTEGER,
    deductible            INTEGER
);
CREATE INDEX coverages_case ON coverages(case_id);

CREATE TABLE case_briefings (
    id                 INTEGER PRIMARY KEY,
    case_id            INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    briefing_text      TEXT NOT NULL,
    executive_summary  TEXT,
    case_summary       TEXT,
    generated_at       TEXT NOT NULL
);
CREATE INDEX case_briefings_case ON case_briefings(case_id, generated_at);

CREATE TABLE action_items (
    id        INTEGER PRIMARY KEY,
    case_id   INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    action    TEXT NOT NULL,
    deadline  TEXT,
    priority  TEXT,
    status    TEXT NOT NULL DEFAULT 'open'
);
CREATE INDEX action_items_case ON action_items(case_id);

-- Document bytes are stored once by SHA-256 under the data directory.
CREATE TABLE blobs (
    sha256        TEXT PRIMARY KEY,
    size          INTEGER NOT NULL,
    storage_key   TEXT NOT NULL,
    created_at    TEXT NOT NULL
);

CREATE TABLE documents (
    id                          INTEGER PRIMARY KEY,
    case_id                     INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    filename                    TEXT NOT NULL,
    original_filename           TEXT NOT NULL,
    source                      TEXT NOT NULL DEFAULT 'Manual_Upload',
    content_type                TEXT NOT NULL,
    sha256                      TEXT NOT NULL REFERENCES blobs(sha256),
    size                        INTEGER NOT NULL,
    page_count                  INTEGER,
    document_date               TEXT,
    document_type               TEXT,
    ai_doc_class                TEXT,
    confirmed_document_type     TEXT,
    classification_confidence   REAL,
    classification_method       TEXT,
    classification_alternatives TEXT,          -- JSON array
    text_extracted              INTEGER NOT NULL DEFAULT 0,
    has_chunks                  INTEGER NOT NULL DEFAULT 0,
    has_intelligence            INTEGER NOT NULL DEFAULT 0,
    operational_state           TEXT NOT NULL DEFAULT 'pending_runnable',
    ocr_confidence              REAL,
    extraction_summary          TEXT,
    needs_review                INTEGER NOT NULL DEFAULT 0,
    review_decision             TEXT,
    superseded_by               INTEGER REFERENCES documents(id),
    is_dismissed                INTEGER NOT NULL DEFAULT 0,
    is_junk                     INTEGER NOT NULL DEFAULT 0,
    skip_reason                 TEXT,
    uploaded_by                 INTEGER REFERENCES users(id) ON DELETE SET NULL,
    created_at                  TEXT NOT NULL
);
CREATE INDEX documents_case ON documents(case_id);
CREATE INDEX documents_sha ON documents(sha256);

-- Durable work: workers claim a job with a lease; an expired lease is claimed again, so a job
-- survives a restart of the service.
CREATE TABLE jobs (
    id              INTEGER PRIMARY KEY,
    kind            TEXT NOT NULL,
    case_id         INTEGER REFERENCES cases(id) ON DELETE CASCADE,
    document_id     INTEGER REFERENCES documents(id) ON DELETE CASCADE,
    state           TEXT NOT NULL DEFAULT 'queued'
                      CHECK (state IN ('queued','running','complete','failed','cancelled')),
    attempts        INTEGER NOT NULL DEFAULT 0,
    max_attempts    INTEGER NOT NULL DEFAULT 5,
    lease_owner     TEXT,
    lease_expires   TEXT,
    payload         TEXT NOT NULL DEFAULT '{}',
    result          TEXT,
    error           TEXT,
    progress        TEXT,
    created_at      TEXT NOT NULL,
    started_at      TEXT,
    finished_at     TEXT
);
CREATE INDEX jobs_claim ON jobs(state, lease_expires);
CREATE INDEX jobs_case ON jobs(case_id, kind);

-- The case team's thread and the activity events written into it.
CREATE TABLE case_messages (
    id                   INTEGER PRIMARY KEY,
    case_id              INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    author_id            INTEGER REFERENCES users(id) ON DELETE SET NULL,
    body                 TEXT NOT NULL,
    reply_to_message_id  INTEGER REFERENCES case_messages(id) ON DELETE SET NULL,
    client_key           TEXT,
    source               TEXT NOT NULL DEFAULT 'app',
    created_at           TEXT NOT NULL
);
CREATE INDEX case_messages_case ON case_messages(case_id, id);
CREATE UNIQUE INDEX case_messages_client_key ON case_messages(case_id, author_id, client_key)
    WHERE client_key IS NOT NULL;

CREATE TABLE message_document_refs (
    message_id   INTEGER NOT NULL REFERENCES case_messages(id) ON DELETE CASCADE,
    document_id  INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    position     INTEGER NOT NULL,
    PRIMARY KEY (message_id, position)
);

CREATE TABLE message_read_state (
    user_id               INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    case_id               INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    last_read_message_id  INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (user_id, case_id)
);

CREATE TABLE case_events (
    id          INTEGER PRIMARY KEY,
    case_id     INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    event_type  TEXT NOT NULL,
    ref_id      TEXT,
    label       TEXT NOT NULL,
    actor_id    INTEGER REFERENCES users(id) ON DELETE SET NULL,
    at          TEXT NOT NULL
);
CREATE INDEX case_events_case ON case_events(case_id, at);
