import { AlertTriangle, CheckCircle2 } from "lucide-react";

/** The outcome of a pipeline action, as its section shows it. */
export type ActionOutcome = { kind: "ok" | "err"; text: string; detail?: string | null } | null;

/** The outcome box: a success line, or a failure line with its raw detail behind a disclosure. */
export function ActionFeedback({ feedback }: { feedback: ActionOutcome }) {
  if (!feedback) return null;
  if (feedback.kind === "ok") {
    return (
      <p role="status" className="flex items-start gap-1.5 text-sm text-granted">
        <CheckCircle2 aria-hidden="true" className="mt-0.5 h-4 w-4 shrink-0" />
        <span>{feedback.text}</span>
      </p>
    );
  }
  return (
    <div role="alert" className="flex flex-col gap-1 text-sm text-denied">
      <p className="flex items-start gap-1.5">
        <AlertTriangle aria-hidden="true" className="mt-0.5 h-4 w-4 shrink-0" />
        <span>{feedback.text}</span>
      </p>
      {feedback.detail ? (
        <details className="ml-5.5 text-xs text-ink-700">
          <summary className="cursor-pointer">Technical details</summary>
          <pre className="mt-1 font-mono break-words whitespace-pre-wrap">{feedback.detail}</pre>
        </details>
      ) : null}
    </div>
  );
}
