-- The claim order of waiting jobs: 1 a hot case's documents, 2 a person's upload or retry,
-- 3 batch work (seed, staged batches, attachments), 4 recovery. Workers take the lowest number
-- first, then the oldest; `progress` names the step a running processing job is on.
ALTER TABLE jobs ADD COLUMN priority INTEGER NOT NULL DEFAULT 3;
CREATE INDEX jobs_claim_order ON jobs(state, priority, id);
