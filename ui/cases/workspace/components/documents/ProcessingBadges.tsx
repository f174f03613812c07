import { processingBadges, type BadgeTone } from "@/cases/workspace/utils/documents/badges";
import type { DocumentRecord } from "@/cases/workspace/utils/documents/record";

const TONE: Record<BadgeTone, string> = {
  neutral: "border-paper-border-strong text-ink-600",
  accent: "border-accent-soft-border bg-accent-faint text-accent",
  success: "border-granted/30 text-granted",
  warning: "border-partial/40 text-partial",
  failure: "border-denied/30 bg-denied-faint text-denied",
};

/** What is known of a document's source, classification and processing, as small badges. */
export function ProcessingBadges({ doc }: { doc: DocumentRecord }) {
  const badges = processingBadges(doc);
  if (badges.length === 0) return null;
  return (
    <span className="flex flex-wrap gap-1" data-processing-badges>
      {badges.map((b) => (
        <span
          key={b.label}
          data-tone={b.tone}
          className={`rounded-full border px-1.5 py-px text-[10px] font-medium whitespace-nowrap ${TONE[b.tone]}`}
        >
          {b.label}
        </span>
      ))}
    </span>
  );
}
