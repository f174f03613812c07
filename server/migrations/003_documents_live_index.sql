-- Counting a case's live documents (the case list does it for every row) reads only this index.
CREATE INDEX documents_case_live ON documents(case_id) WHERE is_dismissed = 0 AND is_junk = 0;
