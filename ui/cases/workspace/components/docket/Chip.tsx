import type { ChipTone } from "../../utils/docket/entries";

const TONES: Record<ChipTone, string> = {
  success: "border-granted/30 bg-granted/10 text-granted",
  accent: "border-accent-soft-border bg-accent-soft text-accent",
  danger: "border-denied/30 bg-denied-soft text-denied",
  muted: "border-hairline-input bg-bg-muted text-ink-600",
};

export function Chip({ label, tone = "muted" }: { label: string; tone?: ChipTone }) {
  return (
    <span
      className={`inline-flex items-center rounded-full border px-2 py-0.5 text-[11px] font-medium ${TONES[tone]}`}
    >
      {label}
    </span>
  );
}
