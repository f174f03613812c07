import type { CaseRecord } from "@/cases/workspace/utils/caseRecord";
import { plaintiffEmployer } from "@/cases/workspace/utils/caseRecord";
import { correctionHistory } from "@/cases/workspace/utils/corrections";
import {
  freshnessDate,
  numericDate,
  parseDate,
  shortDate,
  titleCaseEnum,
} from "@/cases/workspace/utils/format";
import { defenseCounsel, QUESTIONS } from "@/cases/workspace/utils/posture";
import { Card } from "../Card";
import { FactCard, type FactSpec } from "./FactCard";

const FACT_GRID = { 1: "grid-cols-1", 2: "grid-cols-2", 3: "grid-cols-3" } as const;
const NOT_ON_FILE = "Not on file";
const shown = (v: string | null | undefined) => (v && v.trim() !== "" ? v : NOT_ON_FILE);
const raw = (v: unknown) => (typeof v === "string" ? v : null);

/** The posture grid's facts in display order. */
export function postureFacts(caseId: number | string, record: CaseRecord): FactSpec[] {
  const fresh = freshnessDate(record);
  const county = raw(record.county);
  const status = raw(record.case_status);
  return [
    { label: "Tarsel case ID", value: `TAR-${caseId}` },
    { label: "Index number", value: shown(record.nyscef_index_number) },
    {
      label: "County / venue",
      value: shown(county ? titleCaseEnum(county) : null),
      field: "county",
      raw: county,
      history: correctionHistory(record, "county"),
    },
    {
      label: "Court",
      value: shown(record.court),
      field: "court",
      raw: raw(record.court),
      history: correctionHistory(record, "court"),
    },
    {
      label: "Assigned judge",
      value: shown(record.assigned_judge),
      field: "assigned_judge",
      raw: raw(record.assigned_judge),
      history: correctionHistory(record, "assigned_judge"),
    },
    { label: "Plaintiff employer", value: shown(plaintiffEmployer(record)) },
    { label: "Defense counsel", value: shown(defenseCounsel(record)), question: QUESTIONS.counsel },
    { label: "Accident date", value: shown(numericDate(record.accident_date)) },
    {
      label: "Case status",
      value: shown(status ? titleCaseEnum(status) : null),
      field: "case_status",
      raw: status,
      history: correctionHistory(record, "case_status", titleCaseEnum),
      question: QUESTIONS.status,
    },
    {
      label: "Last intelligence update",
      value: fresh ? shortDate(fresh) : "Not run",
      question: QUESTIONS.updates,
    },
  ];
}

/** Who and where the case is, with correctable facts and shortcut questions. */
export function CasePosture({
  caseId,
  caption,
  record,
  canEdit,
  factColumns,
  onAsk,
}: {
  caseId: number | string;
  caption: string;
  record: CaseRecord;
  canEdit: boolean;
  factColumns: 1 | 2 | 3;
  onAsk?: (question: string) => void;
}) {
  const fresh = freshnessDate(record);
  const briefed = parseDate(record.case_briefing?.generated_at);
  return (
    <Card
      title="Case Posture"
      action={
        <span className="text-xs text-ink-500">
          {fresh ? `Last intelligence update ${shortDate(fresh)}` : "Intelligence not run"}
        </span>
      }
    >
      <div className="mb-4 flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <p className="font-display text-base font-semibold text-ink-900">{caption}</p>
          <p className="mt-0.5 flex flex-wrap gap-x-3 text-xs text-ink-500">
            <span>{`TAR-${caseId}`}</span>
            {record.nyscef_index_number ? (
              <span>{`Index ${record.nyscef_index_number}`}</span>
            ) : null}
            {record.county ? <span>{`${record.county} County`}</span> : null}
          </p>
        </div>
        <div className="text-xs sm:text-right">
          <p className="font-medium text-ink-600">Intelligence Freshness</p>
          <p className="text-ink-900">{fresh ? shortDate(fresh) : "Pending"}</p>
          <p className="text-ink-500">
            {briefed ? `Briefing generated ${shortDate(briefed)}` : "Briefing pending"}
          </p>
        </div>
      </div>
      <div className={`grid gap-2 ${FACT_GRID[factColumns]}`}>
        {postureFacts(caseId, record).map((fact) => (
          <FactCard key={fact.label} caseId={caseId} fact={fact} canEdit={canEdit} onAsk={onAsk} />
        ))}
      </div>
    </Card>
  );
}
