import { MessageSquare } from "lucide-react";
import { memo, useMemo } from "react";
import type { CaseListRecord } from "../types";
import { groupCases, isHotCase } from "../utils/caseGroups";
import { caseCaption, caseCardFacts, caseVenueLine } from "../utils/caseText";
import { cardMatches } from "../utils/filters";
import { usePortfolioActions } from "./gridContext";
import { HotToggle } from "./HotToggle";
import { UnreadBadge } from "./UnreadBadge";

const CaseCard = memo(function CaseCard({ record }: { record: CaseListRecord }) {
  const { readOnly, activateCase, openCase } = usePortfolioActions();
  const caption = caseCaption(record);
  const venue = caseVenueLine(record);
  const facts = caseCardFacts(record);
  const open = (chat: boolean) => {
    activateCase(record.id);
    openCase(record.id, { chat });
  };
  return (
    <li className="flex items-stretch gap-1 rounded-lg border border-paper-border bg-paper shadow-[0_1px_0_var(--hairline-row)]">
      <button
        type="button"
        onClick={() => open(false)}
        className="flex min-w-0 flex-1 flex-col gap-1 rounded-lg px-4 py-3 text-left focus-visible:outline-2 focus-visible:outline-accent"
      >
        <span className="flex min-w-0 items-start gap-2">
          <span className="line-clamp-2 font-medium text-ink-900">{caption}</span>
          <UnreadBadge caseId={record.id} />
        </span>
        {venue ? <span className="line-clamp-2 text-xs text-ink-500">{venue}</span> : null}
        {facts ? <span className="text-xs text-ink-600">{facts}</span> : null}
      </button>
      {readOnly ? null : (
        <div className="flex shrink-0 flex-col items-center justify-center gap-1 pr-2">
          <HotToggle record={record} hot={isHotCase(record)} />
          <button
            type="button"
            aria-label={`Chat about ${caption}`}
            title={`Chat about ${caption}`}
            onClick={() => open(true)}
            className="inline-flex h-8 w-8 items-center justify-center rounded-md text-ink-600 hover:bg-bg-hover focus-visible:outline-2 focus-visible:outline-accent"
          >
            <MessageSquare aria-hidden="true" size={16} />
          </button>
        </div>
      )}
    </li>
  );
});

/** The narrow-screen portfolio: cases as cards under sticky group headers. */
export function CaseCardList({
  records,
  search,
}: {
  records: readonly CaseListRecord[];
  search: string;
}) {
  const groups = useMemo(
    () => groupCases(records.filter((record) => cardMatches(record, search))),
    [records, search],
  );
  if (groups.length === 0) {
    return <p className="px-4 py-12 text-center text-sm text-ink-500">No cases found</p>;
  }
  return (
    <div className="min-h-0 flex-1 overflow-y-auto pb-6">
      {groups.map((group) => (
        <section key={group.label} aria-label={group.label}>
          <h2 className="sticky top-0 z-10 flex items-center gap-2 border-b border-hairline-pane bg-bg/95 px-4 py-2 text-[11px] font-semibold tracking-[0.08em] text-ink-600 uppercase backdrop-blur">
            <span>{group.label}</span>
            <span className="font-mono text-ink-500 tabular-nums">({group.cases.length})</span>
          </h2>
          <ul className="flex flex-col gap-2 px-3 pt-2">
            {group.cases.map((record) => (
              <CaseCard key={record.id} record={record} />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
