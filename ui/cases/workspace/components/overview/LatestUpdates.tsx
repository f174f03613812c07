import type { CaseRecord, NewSinceBriefing } from "@/cases/workspace/utils/caseRecord";
import { documentIdOf } from "@/cases/workspace/utils/caseRecord";
import {
  documentTitle,
  latestUpdateRows,
  type UpdateRow,
} from "@/cases/workspace/utils/latestUpdates";
import { buttonClass, Card } from "../Card";

const SHOWN = 3;

function RowDocuments({
  row,
  onOpenDocument,
  onOpenDocuments,
}: {
  row: UpdateRow;
  onOpenDocument: (id: number) => void;
  onOpenDocuments: () => void;
}) {
  const docs = row.documents ?? [];
  if (docs.length === 0) return null;
  return (
    <div className="mt-1 flex flex-wrap gap-1">
      {docs.slice(0, SHOWN).map((doc, i) => {
        const id = documentIdOf(doc);
        const title = documentTitle(doc, id);
        return (
          <button
            key={id ?? `d${i}`}
            type="button"
            title={title}
            disabled={id === null}
            onClick={() => id !== null && onOpenDocument(id)}
            className="max-w-56 truncate rounded-md bg-bg-hover px-1.5 py-0.5 text-[11px] text-ink-700 hover:text-accent"
          >
            {title}
          </button>
        );
      })}
      {docs.length > SHOWN ? (
        <button
          type="button"
          onClick={onOpenDocuments}
          className="rounded-md px-1.5 py-0.5 text-[11px] font-medium text-accent hover:underline"
        >
          {`+${docs.length - SHOWN} more in Documents`}
        </button>
      ) : null}
    </div>
  );
}

/** What changed in the case file and how current its intelligence is. */
export function LatestUpdates({
  record,
  sinceBriefing,
  onOpenDocument,
  onOpenDocuments,
}: {
  record: CaseRecord;
  sinceBriefing: NewSinceBriefing | null;
  onOpenDocument: (id: number) => void;
  onOpenDocuments: () => void;
}) {
  return (
    <Card
      title="Latest Updates"
      action={
        <button type="button" onClick={onOpenDocuments} className={buttonClass}>
          Open Documents
        </button>
      }
    >
      <ul className="flex flex-col gap-2">
        {latestUpdateRows(record, sinceBriefing).map((row) => (
          <li
            key={row.key}
            className={`rounded-lg p-3 ${row.highlight ? "bg-accent-faint" : "bg-bg-muted"}`}
          >
            <p className="text-[11px] font-medium uppercase tracking-wide text-ink-500">
              {row.label}
            </p>
            <p className="text-sm font-medium text-ink-900">{row.value}</p>
            {row.detail ? <p className="text-xs text-ink-600">{row.detail}</p> : null}
            <RowDocuments
              row={row}
              onOpenDocument={onOpenDocument}
              onOpenDocuments={onOpenDocuments}
            />
          </li>
        ))}
      </ul>
    </Card>
  );
}
