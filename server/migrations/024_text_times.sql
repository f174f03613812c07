-- When each document's text was read, without reading the text: the matter pulse asks for the
-- newest of a case's texts on every poll, and a text row is as long as its document.
CREATE INDEX document_texts_extracted ON document_texts(document_id, extracted_at);
