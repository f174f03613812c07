-- What the portfolio reports read per case, kept so that a report over thousands of cases
-- reads little more than the case list does.

-- The evidence state of each Labor Law section, beside the analysis it comes from: a JSON
-- array in the order §240(1), §241(6), §200, with a null entry where the analysis has none.
-- The triggers keep it with every write of the analysis, whoever writes it.
ALTER TABLE labor_law_analyses ADD COLUMN section_states TEXT;

CREATE TRIGGER labor_law_analyses_states_insert AFTER INSERT ON labor_law_analyses
BEGIN
    UPDATE labor_law_analyses SET section_states = CASE
        WHEN json_valid(NEW.analysis_json) AND json_type(NEW.analysis_json) = 'object' THEN
            json_extract(NEW.analysis_json, '$.element_breakdown."240(1)".evidence_state',
                         '$.element_breakdown."241(6)".evidence_state',
                         '$.element_breakdown."200".evidence_state')
        END
    WHERE case_id = NEW.case_id;
END;

CREATE TRIGGER labor_law_analyses_states_update AFTER UPDATE OF analysis_json
    ON labor_law_analyses
BEGIN
    UPDATE labor_law_analyses SET section_states = CASE
        WHEN json_valid(NEW.analysis_json) AND json_type(NEW.analysis_json) = 'object' THEN
            json_extract(NEW.analysis_json, '$.element_breakdown."240(1)".evidence_state',
                         '$.element_breakdown."241(6)".evidence_state',
                         '$.element_breakdown."200".evidence_state')
        END
    WHERE case_id = NEW.case_id;
END;

UPDATE labor_law_analyses SET section_states = json_extract(analysis_json,
    '$.element_breakdown."240(1)".evidence_state', '$.element_breakdown."241(6)".evidence_state',
    '$.element_breakdown."200".evidence_state')
WHERE json_valid(analysis_json) AND json_type(analysis_json) = 'object';

-- A case's live documents by arrival: their count, the latest arrival and those after a
-- briefing come from the index alone.
CREATE INDEX documents_case_live_arrival ON documents(case_id, created_at)
    WHERE is_dismissed = 0 AND is_junk = 0 AND superseded_by IS NULL;
