-- Who set a document's date. 'person' marks a date a user chose; processing that finds a date in
-- the text writes only when the source is not 'person', so reprocessing never overwrites it.
ALTER TABLE documents ADD COLUMN document_date_source TEXT;

-- Every person's change of a document's date: who, when, the old and the new date.
CREATE TABLE document_date_corrections (
    id           INTEGER PRIMARY KEY,
    document_id  INTEGER NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
    case_id      INTEGER NOT NULL REFERENCES cases(id) ON DELETE CASCADE,
    old_date     TEXT,
    new_date     TEXT NOT NULL,
    user_id      INTEGER REFERENCES users(id) ON DELETE SET NULL,
    at           TEXT NOT NULL
);
CREATE INDEX document_date_corrections_document ON document_date_corrections(document_id, at);
