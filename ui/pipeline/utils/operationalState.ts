/** The vocabulary of a document's `operational_state`, shared by every list that labels one. */

export type OperationalTone = "success" | "accent" | "failure" | "warning" | "neutral";

export interface OperationalBadge {
  label: string;
  tone: OperationalTone;
}

const BADGES: Readonly<Record<string, OperationalBadge>> = {
  complete: { label: "Intelligence current", tone: "success" },
  active: { label: "Processing", tone: "accent" },
  attention_required: { label: "Needs attention", tone: "failure" },
  pending_runnable: { label: "Ready for intelligence", tone: "warning" },
  accepted_terminal: { label: "No intelligence needed", tone: "neutral" },
};

/** The label and tone of a known state, else null. */
export function operationalStateBadge(state: unknown): OperationalBadge | null {
  return typeof state === "string" && Object.prototype.hasOwnProperty.call(BADGES, state)
    ? BADGES[state]
    : null;
}
