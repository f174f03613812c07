import type { Tone } from "@/cases/workspace/utils/snapshot";

export const chipClass = (tone: Tone) =>
  `inline-flex items-center gap-1 rounded px-1.5 py-0.5 text-[11px] font-semibold ${
    tone === "good"
      ? "bg-granted/10 text-granted"
      : tone === "bad"
        ? "bg-denied/10 text-denied"
        : "bg-partial/10 text-partial"
  }`;
