import {
  afterPollFailure,
  afterPollSuccess,
  nextPollDelay,
  type AdaptivePollState,
} from "@/core/poll/adaptivePoll";

export type ExportPollHealth = "ok" | "reconnecting" | "halted" | "unavailable";

export const EXPORT_POLL_FIRST_MS = 400;
export const EXPORT_POLL_BASE_MS = 2500;

export interface ExportPollState {
  failures: number;
  health: ExportPollHealth;
}

export const EXPORT_POLL_START: ExportPollState = { failures: 0, health: "ok" };

const TERMINAL = new Set(["completed", "failed", "expired"]);
export const isTerminal = (status: string | undefined) => !!status && TERMINAL.has(status);

export type PollOutcome =
  { kind: "success"; status: string } | { kind: "unavailable" } | { kind: "failure" };

/** The poll after one read, and the wait before the next (null: polling stops). */
export function afterExportRead(
  state: ExportPollState,
  outcome: PollOutcome,
): { state: ExportPollState; nextMs: number | null } {
  if (outcome.kind === "unavailable") {
    return { state: { failures: state.failures, health: "unavailable" }, nextMs: null };
  }
  if (outcome.kind === "success") {
    const next = afterPollSuccess();
    return {
      state: next,
      nextMs: isTerminal(outcome.status) ? null : nextPollDelay(EXPORT_POLL_BASE_MS, 0),
    };
  }
  const base: AdaptivePollState = {
    failures: state.failures,
    health: state.health === "unavailable" ? "ok" : state.health,
  };
  const next = afterPollFailure(base);
  return {
    state: next,
    nextMs: next.health === "halted" ? null : nextPollDelay(EXPORT_POLL_BASE_MS, next.failures),
  };
}

export interface FooterInput {
  hasJob: boolean;
  status: string;
  health: ExportPollHealth;
  error?: string | null;
  showResult: boolean;
}

/** What the dialog's footer says about the export, in order. */
export function exportFooter(input: FooterInput): {
  running: boolean;
  spinner: string | null;
  notice: string | null;
  checkAgain: boolean;
  failed: string | null;
  expired: string | null;
} {
  const { hasJob, status, health } = input;
  const running =
    hasJob &&
    (status === "queued" || status === "working") &&
    (health === "ok" || health === "reconnecting");
  let spinner: string | null = null;
  if (running) {
    if (health === "reconnecting") spinner = "Reconnecting — export still running on the server…";
    else if (status === "working") spinner = "Assembling export…";
    else spinner = "Export queued…";
  }
  let notice: string | null = null;
  if (hasJob && health === "halted") {
    notice = "Lost connection checking export status — the export keeps running on the server.";
  } else if (hasJob && health === "unavailable") {
    notice = "Export service updating, try again shortly.";
  }
  return {
    running,
    spinner,
    notice,
    checkAgain: notice !== null,
    failed:
      hasJob && status === "failed"
        ? `Export failed${input.error ? ` — ${input.error}` : "."}`
        : null,
    expired:
      hasJob && status === "expired"
        ? "This export's links expired. Run a new export to get fresh links."
        : null,
  };
}

/** "Export ready — 3 exhibits." */
export function readyText(count: number | undefined): string {
  if (count === undefined) return "Export ready.";
  return `Export ready — ${count} ${count === 1 ? "exhibit" : "exhibits"}.`;
}
