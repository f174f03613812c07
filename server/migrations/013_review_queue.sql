-- Why a completed document waits for a person to confirm its type (`filename_only`,
-- `poor_ocr`, `low_confidence`), and who decided it, when; the decision itself is
-- `review_decision`.
ALTER TABLE documents ADD COLUMN review_reason TEXT;
ALTER TABLE documents ADD COLUMN reviewed_by INTEGER REFERENCES users(id) ON DELETE SET NULL;
ALTER TABLE documents ADD COLUMN reviewed_at TEXT;
CREATE INDEX documents_review ON documents(case_id) WHERE needs_review = 1;
