-- What reading a file adds to its document: the searchable rendition of a scan (a PDF of its
-- pages with the recognised words as a text layer) and, for a file that came inside another
-- (an e-mail's attachment), the document that carried it.
ALTER TABLE documents ADD COLUMN rendition_sha256 TEXT REFERENCES blobs(sha256);
ALTER TABLE documents ADD COLUMN attached_to INTEGER REFERENCES documents(id) ON DELETE SET NULL;
