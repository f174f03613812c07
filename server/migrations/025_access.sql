-- A removed account stays as the author of what it wrote, but no longer signs in, is listed or
-- holds any access; its address may be given to a new account.
ALTER TABLE users ADD COLUMN removed_at TEXT;

-- Firm names are unique in any letter case.
CREATE UNIQUE INDEX firms_name_nocase ON firms(lower(name));
