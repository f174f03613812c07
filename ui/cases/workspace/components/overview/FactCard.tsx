import { MessageSquare, Pencil } from "lucide-react";
import { useRef, useState, type KeyboardEvent } from "react";
import { toast } from "sonner";
import { useCorrectCaseField } from "@/core/cases/fieldCorrection";
import { titleCaseEnum } from "@/cases/workspace/utils/format";
import type { CorrectionItem } from "@/cases/workspace/utils/corrections";
import { CASE_STATUSES } from "@/cases/workspace/utils/posture";
import { fieldClass } from "../Card";

export interface FactSpec {
  label: string;
  value: string;
  /** The correctable field and its stored value. */
  field?: "county" | "court" | "assigned_judge" | "case_status";
  raw?: string | null;
  /** The field's past corrections, newest first. */
  history?: CorrectionItem[];
  question?: string;
}

interface FactCardProps {
  caseId: number | string;
  fact: FactSpec;
  canEdit: boolean;
  /** Absent when the viewer cannot ask the case chat. */
  onAsk?: (question: string) => void;
  /** Called after a saved correction (the case record is then read again). */
  onCorrected?: () => void;
}

function AskButton({ label, onAsk }: { label: string; onAsk: () => void }) {
  return (
    <button
      type="button"
      aria-label={`Ask Tarsel: ${label}`}
      title={`Ask Tarsel: ${label.toLowerCase()}`}
      onClick={onAsk}
      className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-accent"
    >
      <MessageSquare aria-hidden="true" className="h-3.5 w-3.5" />
    </button>
  );
}

function FactEditor({
  caseId,
  fact,
  onDone,
}: {
  caseId: number | string;
  fact: FactSpec;
  onDone: (saved: boolean) => void;
}) {
  const [value, setValue] = useState(fact.raw ?? "");
  const [saving, setSaving] = useState(false);
  const inFlight = useRef(false);
  const label = fact.label;
  const { mutateAsync: correct } = useCorrectCaseField();

  async function save() {
    const trimmed = value.trim();
    if (!trimmed || inFlight.current || !fact.field) return;
    inFlight.current = true;
    setSaving(true);
    try {
      await correct({
        caseId,
        correction: { field: fact.field, value: trimmed, source_note: "header fact card edit" },
      });
      toast.success(`${label} updated`);
      onDone(true);
    } catch (e) {
      const message = e instanceof Error ? e.message : String(e);
      toast.error(`Could not update ${label.toLowerCase()}: ${message}`);
    } finally {
      inFlight.current = false;
      setSaving(false);
    }
  }

  function onKeyDown(event: KeyboardEvent) {
    if (event.key === "Enter") {
      event.preventDefault();
      void save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onDone(false);
    }
  }

  return (
    <div className="mt-1 flex items-center gap-1">
      {fact.field === "case_status" ? (
        <select
          aria-label={label}
          value={value}
          onChange={(e) => setValue(e.target.value)}
          onKeyDown={onKeyDown}
          className={`${fieldClass} min-w-0 flex-1 py-1 text-xs`}
        >
          <option value="">—</option>
          {CASE_STATUSES.map((s) => (
            <option key={s} value={s}>
              {titleCaseEnum(s)}
            </option>
          ))}
        </select>
      ) : (
        <input
          aria-label={label}
          autoFocus
          value={value}
          onChange={(e) => setValue(e.target.value)}
          onKeyDown={onKeyDown}
          className={`${fieldClass} min-w-0 flex-1 py-1 text-xs`}
        />
      )}
      <button
        type="button"
        aria-label={`Save ${label}`}
        onClick={() => void save()}
        className="rounded-md bg-ink-900 px-2 py-1 text-xs font-semibold text-ink-fill-foreground"
      >
        {saving ? "…" : "Save"}
      </button>
      <button
        type="button"
        aria-label={`Cancel ${label} edit`}
        onClick={() => onDone(false)}
        className="rounded-md px-1.5 py-1 text-xs text-ink-600 hover:bg-bg-hover"
      >
        ✕
      </button>
    </div>
  );
}

/** Who corrected the field, when, from what to what and on which source; newest first. */
function CorrectionHistory({ label, items }: { label: string; items: CorrectionItem[] }) {
  const [latest] = items;
  const more = items.length > 1 ? ` · ${items.length} corrections` : "";
  return (
    <details className="mt-1.5 text-[11px] text-ink-500">
      <summary className="cursor-pointer select-none hover:text-ink-900">
        {`Corrected by ${latest.byline}${more}`}
      </summary>
      <ol aria-label={`${label} correction history`} className="mt-1 space-y-1.5">
        {items.map((item) => (
          <li key={item.key} className="border-l-2 border-hairline-input pl-2">
            <p className="break-words font-medium text-ink-700">{item.change}</p>
            <p>{item.byline}</p>
            {item.source ? (
              <p className="truncate" title={item.source}>
                {`Source: ${item.source}`}
              </p>
            ) : null}
          </li>
        ))}
      </ol>
    </details>
  );
}

/** One fact of the posture grid: a shortcut question, a correction editor, or plain text. */
export function FactCard({ caseId, fact, canEdit, onAsk, onCorrected }: FactCardProps) {
  const [editing, setEditing] = useState(false);
  const ask = fact.question && onAsk ? () => onAsk(fact.question as string) : undefined;
  const labelEl = (
    <dt className="text-[11px] font-medium uppercase tracking-wide text-ink-500">{fact.label}</dt>
  );
  const valueEl = <dd className="mt-0.5 text-sm font-medium text-ink-900">{fact.value}</dd>;

  if (!fact.field) {
    if (ask) {
      return (
        // The name is the content after a hidden "Ask Tarsel:", so it holds the visible label
        // and value (speech users say what they see).
        <button
          type="button"
          title={`Ask Tarsel: ${fact.label.toLowerCase()}`}
          onClick={ask}
          className="rounded-lg bg-bg-muted p-3 text-left hover:bg-accent-faint"
        >
          <span className="sr-only">Ask Tarsel: </span>
          <dl>
            {labelEl}
            {valueEl}
          </dl>
        </button>
      );
    }
    return (
      <dl className="rounded-lg bg-bg-muted p-3">
        {labelEl}
        {valueEl}
      </dl>
    );
  }

  return (
    <div className="rounded-lg bg-bg-muted p-3">
      <div className="flex items-start justify-between gap-1">
        <dl className="min-w-0">
          {labelEl}
          {editing ? null : valueEl}
        </dl>
        <div className="flex shrink-0 items-center">
          {ask ? <AskButton label={fact.label} onAsk={ask} /> : null}
          {canEdit && !editing ? (
            <button
              type="button"
              aria-label={`Edit ${fact.label}`}
              title={`Correct ${fact.label.toLowerCase()}`}
              onClick={() => setEditing(true)}
              className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
            >
              <Pencil aria-hidden="true" className="h-3.5 w-3.5" />
            </button>
          ) : null}
        </div>
      </div>
      {fact.history && fact.history.length > 0 ? (
        <CorrectionHistory label={fact.label} items={fact.history} />
      ) : null}
      {editing ? (
        <FactEditor
          caseId={caseId}
          fact={fact}
          onDone={(saved) => {
            setEditing(false);
            if (saved) onCorrected?.();
          }}
        />
      ) : null}
    </div>
  );
}
