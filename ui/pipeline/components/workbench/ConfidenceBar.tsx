import { confidenceBarTone, type BarTone } from "../../utils/reviewQueue";

const BAR: Record<BarTone, string> = {
  success: "bg-granted",
  warning: "bg-partial",
  failure: "bg-denied",
};

/** A 0-to-1 confidence as a bar in its tone and a whole percentage. */
export function ConfidenceBar({ value, label }: { value: number; label: string }) {
  const percent = Math.round(value * 100);
  const width = Math.min(Math.max(value * 100, 0), 100);
  return (
    <span className="inline-flex items-center gap-2">
      <span
        role="meter"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        className="inline-block h-1.5 w-20 overflow-hidden rounded-full bg-bg-muted"
      >
        <span
          data-tone={confidenceBarTone(value)}
          className={`block h-full ${BAR[confidenceBarTone(value)]}`}
          style={{ width: `${width}%` }}
        />
      </span>
      <span className="text-xs tabular-nums text-ink-700">{percent}%</span>
    </span>
  );
}
