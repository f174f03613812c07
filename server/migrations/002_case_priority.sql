-- A case is hot only when someone has said so; until then the list leaves `is_priority` out and
-- the interface applies its own fallback rule.
ALTER TABLE cases ADD COLUMN priority_decided INTEGER NOT NULL DEFAULT 0;
UPDATE cases SET priority_decided = 1 WHERE is_priority = 1;
