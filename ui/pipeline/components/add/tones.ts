import type { LineTone } from "../../utils/addDocuments";

/** Text colour of each tone of the add-documents tab. */
export const TONE_TEXT: Readonly<Record<LineTone, string>> = {
  success: "text-granted",
  warning: "text-partial",
  failure: "text-denied",
  neutral: "text-ink-700",
  muted: "text-ink-500",
  accent: "text-accent",
};

/** Badge colours of each tone. */
export const TONE_BADGE: Readonly<Record<LineTone, string>> = {
  success: "bg-granted/15 text-granted",
  warning: "bg-partial/15 text-partial",
  failure: "bg-denied/15 text-denied",
  neutral: "bg-bg-muted text-ink-700",
  muted: "bg-bg-muted text-ink-500",
  accent: "bg-accent/15 text-accent",
};
