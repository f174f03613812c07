import { Star } from "lucide-react";
import type { MouseEvent } from "react";
import type { CaseListRecord } from "../types";
import { caseCaption } from "../utils/caseText";
import { usePortfolioActions } from "./gridContext";

/** Star that raises a case to the hot cases or relegates it to its year of loss. */
export function HotToggle({ record, hot }: { record: CaseListRecord; hot: boolean }) {
  const { togglePriority, pendingPriorityId } = usePortfolioActions();
  const caption = caseCaption(record);
  const pending = pendingPriorityId === record.id;
  const stop = (event: MouseEvent) => event.stopPropagation();
  return (
    <button
      type="button"
      title={hot ? "Relegate back to its year of loss" : "Raise to hot cases"}
      aria-label={hot ? `Relegate ${caption} from hot cases` : `Raise ${caption} to hot cases`}
      aria-pressed={hot}
      disabled={pending}
      onClick={(event) => {
        stop(event);
        togglePriority(record);
      }}
      onDoubleClick={stop}
      className={`inline-flex h-8 w-8 items-center justify-center rounded-md transition-colors hover:bg-bg-hover focus-visible:outline-2 focus-visible:outline-accent disabled:cursor-wait disabled:opacity-50 ${
        hot ? "text-partial" : "text-ink-slash hover:text-ink-600"
      }`}
    >
      <Star aria-hidden="true" size={16} fill={hot ? "currentColor" : "none"} strokeWidth={1.75} />
    </button>
  );
}
