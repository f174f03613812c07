import { ChevronDown, ChevronRight, Loader2 } from "lucide-react";
import { useMemo, useState } from "react";
import { AnswerBody } from "@/chat";
import type { CaseActionItem, CaseBriefing } from "@/core/cases/caseDetailQuery";
import { toPositiveId } from "@/core/cases/positiveId";
import {
  briefingCitations,
  briefingSections,
  cleanSectionLines,
} from "@/cases/workspace/utils/briefing";
import { numericDate, parseDate, shortDate } from "@/cases/workspace/utils/format";
import { markdownPlainText } from "@/cases/workspace/utils/notes";
import { Card, primaryButtonClass } from "../Card";

function Sections({
  text,
  stored,
  onOpenDocument,
}: {
  text: string;
  stored: CaseBriefing["citations"];
  onOpenDocument: (documentId: number, citation: unknown) => void;
}) {
  const sections = useMemo(() => briefingSections(text), [text]);
  const citations = useMemo(() => briefingCitations(text, stored), [text, stored]);
  const [open, setOpen] = useState<ReadonlySet<number>>(() => new Set([0]));
  const toggle = (i: number) =>
    setOpen((prev) => {
      const next = new Set(prev);
      if (next.has(i)) next.delete(i);
      else next.add(i);
      return next;
    });
  return (
    <div className="flex flex-col divide-y divide-hairline-pane">
      {sections.map((section, i) => (
        <section key={i} className="py-2">
          <button
            type="button"
            aria-expanded={open.has(i)}
            onClick={() => toggle(i)}
            className="flex w-full items-center gap-1.5 text-left text-sm font-semibold text-ink-900"
          >
            {open.has(i) ? (
              <ChevronDown aria-hidden="true" className="h-3.5 w-3.5" />
            ) : (
              <ChevronRight aria-hidden="true" className="h-3.5 w-3.5" />
            )}
            {markdownPlainText(section.title)}
          </button>
          {open.has(i) ? (
            <div className="mt-1.5 pl-5 text-sm text-ink-800">
              <AnswerBody
                text={cleanSectionLines(section.lines)}
                citations={citations}
                onDocClick={(id, citation) => {
                  const doc = toPositiveId(typeof id === "string" ? Number(id) : id);
                  if (doc !== null) onOpenDocument(doc, citation);
                }}
              />
            </div>
          ) : null}
        </section>
      ))}
    </div>
  );
}

function ActionItems({ items }: { items: CaseActionItem[] }) {
  return (
    <div className="mt-4">
      <h3 className="mb-1.5 text-xs font-semibold text-ink-900">Action Items</h3>
      <ul className="flex flex-col gap-1.5">
        {items.map((item, i) => {
          const due = numericDate(item.deadline);
          return (
            <li
              key={String(item.id ?? item.action_item_id ?? i)}
              className="rounded-md border border-hairline-pane p-2 text-xs text-ink-700"
            >
              <p className="font-medium text-ink-900">{item.action}</p>
              <p className="mt-0.5 flex flex-wrap gap-x-3 text-ink-500">
                {due ? <span>{`Due: ${due}`}</span> : null}
                {item.priority ? <span>{item.priority}</span> : null}
                {item.status ? <span>{item.status.replace(/_/g, " ")}</span> : null}
              </p>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

/** The case briefing in collapsible sections, its action items, and the way to generate one. */
export function BriefingPanel({
  briefing,
  actionItems,
  readOnly,
  generating,
  error,
  onGenerate,
  onOpenDocument,
}: {
  briefing: CaseBriefing | null | undefined;
  actionItems: CaseActionItem[] | null | undefined;
  readOnly: boolean;
  generating: boolean;
  /** Why the last generation failed, when it did. */
  error: string | null;
  onGenerate: () => void;
  onOpenDocument: (documentId: number, citation: unknown) => void;
}) {
  const text = typeof briefing?.briefing_text === "string" ? briefing.briefing_text : "";
  const generated = parseDate(briefing?.generated_at);
  const items = Array.isArray(actionItems) ? actionItems : [];
  return (
    <Card
      title={
        text
          ? `Generated briefing${generated ? ` · as of ${shortDate(generated)}` : ""}`
          : "Case briefing"
      }
    >
      {text ? (
        <Sections text={text} stored={briefing?.citations} onOpenDocument={onOpenDocument} />
      ) : (
        <div className="flex flex-col items-start gap-2 text-sm">
          <p className="text-ink-600">No briefing generated yet</p>
          {readOnly ? null : (
            <button
              type="button"
              disabled={generating}
              onClick={onGenerate}
              className={primaryButtonClass}
            >
              {generating ? (
                <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
              ) : null}
              {generating ? "Generating…" : "Generate Briefing"}
            </button>
          )}
        </div>
      )}
      {error ? (
        <p role="alert" className="mt-2 text-xs text-denied">
          {error}
        </p>
      ) : null}
      {items.length > 0 ? <ActionItems items={items} /> : null}
    </Card>
  );
}
