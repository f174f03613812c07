import { unreadCountOf } from "@/chat";
import { unreadLabel } from "../utils/caseText";
import { useUnreadCounts } from "./gridContext";

/** The case's unread-message count as a small pill; nothing at 0. */
export function UnreadBadge({ caseId }: { caseId: number }) {
  const count = unreadCountOf(useUnreadCounts(), caseId);
  if (count <= 0) return null;
  const label = unreadLabel(count);
  return (
    <span
      title={label}
      aria-label={label}
      role="img"
      className="inline-flex h-[18px] min-w-[18px] shrink-0 items-center justify-center rounded-full bg-accent px-1.5 font-mono text-[10px] font-semibold tabular-nums text-accent-fill-foreground"
    >
      {count}
    </span>
  );
}
