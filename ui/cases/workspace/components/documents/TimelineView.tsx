import { ChevronRight } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import type { DocumentRecord } from "@/cases/workspace/utils/documents/record";
import { documentTimeline } from "@/cases/workspace/utils/documents/views";
import { useRevealedRows } from "./useRevealedRows";

export interface TimelineViewProps {
  docs: readonly DocumentRecord[];
  dateOf: (doc: DocumentRecord) => string | null;
  renderRow: (doc: DocumentRecord) => ReactNode;
}

/**
 * The dated documents in date order, then the undated ones under a closed toggle; the rows
 * enter a slice per frame (`useRevealedRows`).
 */
export function TimelineView({ docs, dateOf, renderRow }: TimelineViewProps) {
  const [undatedOpen, setUndatedOpen] = useState(false);
  const { dated, undated } = useMemo(() => documentTimeline(docs, dateOf), [docs, dateOf]);
  const shown = useRevealedRows([
    { key: "dated", length: dated.length },
    { key: "undated", length: undatedOpen ? undated.length : 0 },
  ]);
  return (
    <div className="flex flex-col gap-3">
      {dated.length === 0 ? (
        <p className="text-sm text-ink-600">No dated items yet</p>
      ) : (
        <ol aria-label="Dated documents" className="rounded-lg border border-paper-border bg-paper">
          {dated.slice(0, shown("dated")).map(renderRow)}
        </ol>
      )}
      {undated.length > 0 ? (
        <section className="rounded-lg border border-dashed border-paper-border-strong bg-paper">
          <button
            type="button"
            aria-expanded={undatedOpen}
            onClick={() => setUndatedOpen((v) => !v)}
            className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm hover:bg-bg-hover"
          >
            <ChevronRight
              aria-hidden="true"
              className={`h-3.5 w-3.5 text-ink-500 transition-transform ${undatedOpen ? "rotate-90" : ""}`}
            />
            <span className="font-semibold text-ink-800">No date extracted</span>
            <span className="ml-auto rounded-full bg-bg-hover px-2 text-[11px] text-ink-600 tabular-nums">
              {undated.length}
            </span>
          </button>
          {undatedOpen ? (
            <ul className="border-t border-hairline-row">
              {undated.slice(0, shown("undated")).map(renderRow)}
            </ul>
          ) : null}
        </section>
      ) : null}
    </div>
  );
}
