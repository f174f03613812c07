-- Extracted text, passages and their full-text index; stored assistant conversations.

-- The text of a document as served to readers; citation offsets index into it (UTF-16 units,
-- as a browser counts them).
CREATE TABLE document_texts (
    document_id  INTEGER PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
    text         TEXT NOT NULL,
    extracted_at TEXT NOT NULL
);

-- Where each page lies in the document text.
CREATE TABLE document_pages (
    document_id  INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    page         INTEGER NOT NULL,
    char_start   INTEGER NOT NULL,
    char_end     INTEGER NOT NULL,
    PRIMARY KEY (document_id, page)
);

-- Passages: a page's text cut at sentence ends, with their place in the document text.
CREATE TABLE chunks (
    id           INTEGER PRIMARY KEY,
    document_id  INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    case_id      INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    chunk_index  INTEGER NOT NULL,
    page         INTEGER NOT NULL,
    char_start   INTEGER NOT NULL,
    char_end     INTEGER NOT NULL,
    text         TEXT NOT NULL,
    UNIQUE (document_id, chunk_index)
);
CREATE INDEX chunks_case ON chunks(case_id);

-- rowid = chunks.id. Kept in step with `chunks` by the processing job.
CREATE VIRTUAL TABLE chunk_index USING fts5(text, tokenize = 'porter unicode61');

CREATE TABLE chat_conversations (
    id          TEXT PRIMARY KEY,                 -- lower-case UUID v4
    user_id     INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    case_id     INTEGER REFERENCES cases(id) ON DELETE SET NULL,
    scope       TEXT NOT NULL,
    title       TEXT NOT NULL,
    created_at  TEXT NOT NULL,
    updated_at  TEXT NOT NULL
);
CREATE INDEX chat_conversations_user ON chat_conversations(user_id, updated_at);

CREATE TABLE chat_messages (
    id               TEXT PRIMARY KEY,            -- lower-case UUID v4
    conversation_id  TEXT NOT NULL REFERENCES chat_conversations(id) ON DELETE CASCADE,
    seq              INTEGER NOT NULL,
    role             TEXT NOT NULL CHECK (role IN ('user','assistant')),
    content          TEXT NOT NULL,
    model            TEXT,
    route            TEXT,
    citations_json   TEXT NOT NULL DEFAULT '[]',
    receipt_json     TEXT,
    created_at       TEXT NOT NULL,
    UNIQUE (conversation_id, seq)
);

-- Standing instructions for the assistant on a case.
CREATE TABLE oralis_directives (
    id              INTEGER PRIMARY KEY,
    case_id         INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    directive_type  TEXT NOT NULL,
    priority        TEXT NOT NULL DEFAULT 'normal',
    title           TEXT NOT NULL,
    description     TEXT NOT NULL,
    is_active       INTEGER NOT NULL DEFAULT 1,
    created_at      TEXT NOT NULL
);
CREATE INDEX oralis_directives_case ON oralis_directives(case_id);
