import type { IntakeRunAnswer, IntakeRunStatus } from "../../api/intake";
import { humanizeActionError } from "../../utils/humanizeActionError";
import { runProgressText, runStatusTone, type RunTone } from "../../utils/intakeRun";

const TONES: Record<RunTone, string> = {
  success: "bg-granted/10 text-granted",
  accent: "bg-accent-soft text-accent",
  failure: "bg-denied-faint text-denied",
  neutral: "bg-bg-muted text-ink-700",
};

export interface IntakeRunLineProps {
  answer: IntakeRunAnswer;
  /** The latest polled status, once one has arrived. */
  polled: IntakeRunStatus | null;
}

/** The started run: its status badge, what the start said, its workflow and its progress. */
export function IntakeRunLine({ answer, polled }: IntakeRunLineProps) {
  const status = polled?.status ?? answer.status ?? "started";
  const progress = polled ? runProgressText(polled as Record<string, unknown>) : null;
  const error = typeof polled?.error === "string" && polled.error ? polled.error : null;
  return (
    <div role="status" className="flex flex-col gap-1 text-sm text-ink-800">
      <p className="flex flex-wrap items-center gap-2">
        <span
          data-tone={runStatusTone(status)}
          className={`rounded px-1.5 py-0.5 text-xs font-medium ${TONES[runStatusTone(status)]}`}
        >
          {status}
        </span>
        <span>
          {answer.status === "already_running"
            ? "This run was already in progress."
            : "Pipeline run enqueued."}
        </span>
        {answer.workflow_id ? (
          <span className="text-ink-600">
            Workflow <code className="font-mono text-xs">{answer.workflow_id}</code>
          </span>
        ) : null}
      </p>
      {progress ? <p className="text-ink-700">{progress}</p> : null}
      {error ? (
        <p className="text-denied" title={error}>
          {humanizeActionError(error).summary}
        </p>
      ) : null}
      {answer.note ? <p className="text-ink-600">{answer.note}</p> : null}
    </div>
  );
}
