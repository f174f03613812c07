import { intelligenceStripParts } from "../../utils/ingestionStrip";

export interface CaseIntelligenceStripProps {
  /** The case record's `canonical_truth`. */
  truth: { received_total?: unknown; operational_buckets?: Record<string, unknown> | null } | null;
}

/** The case's documents counted by operational state. */
export function CaseIntelligenceStrip({ truth }: CaseIntelligenceStripProps) {
  const strip = intelligenceStripParts(truth);
  if (!strip) return null;
  return (
    <p
      data-tone={strip.failure ? "failure" : "neutral"}
      className={`flex flex-wrap gap-x-1 rounded-md border px-3 py-1.5 text-xs ${
        strip.failure
          ? "border-denied-soft bg-denied-faint text-ink-900"
          : "border-paper-border bg-bg-muted text-ink-700"
      }`}
    >
      {strip.parts.map((part, i) => (
        <span
          key={i}
          className={i === 0 ? "font-semibold" : part.emphasis ? "font-semibold text-denied" : ""}
        >
          {part.text}{" "}
        </span>
      ))}
    </p>
  );
}
