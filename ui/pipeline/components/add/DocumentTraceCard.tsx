import { Check, Circle, Loader2, X } from "lucide-react";
import { Link } from "react-router";
import { useDocumentTrace } from "../../api/documentTrace";
import {
  enrichmentLine,
  failureText,
  queryabilityLine,
  STAGE_TRACK,
  stageStates,
  traceBadgeTone,
  traceTimes,
  type StageState,
} from "../../utils/addDocuments";
import { TONE_BADGE, TONE_TEXT } from "./tones";

export interface DocumentTraceCardProps {
  documentId: number;
  pollMs?: number;
}

function StageMark({ state }: { state: StageState }) {
  const cls = "h-3.5 w-3.5";
  switch (state) {
    case "failed":
      return <X aria-hidden="true" className={`${cls} text-denied`} />;
    case "done":
      return <Check aria-hidden="true" className={`${cls} text-accent`} />;
    case "current":
      return (
        <Loader2
          aria-hidden="true"
          className={`${cls} animate-spin text-accent motion-reduce:animate-none`}
        />
      );
    default:
      return <Circle aria-hidden="true" className={`${cls} text-ink-400`} />;
  }
}

const STATE_WORD: Readonly<Record<StageState, string>> = {
  done: "done",
  current: "in progress",
  failed: "failed",
  pending: "pending",
};

/** One uploaded document followed through the pipeline's stages until it completes or fails. */
export function DocumentTraceCard({ documentId, pollMs = 3000 }: DocumentTraceCardProps) {
  const query = useDocumentTrace(documentId, pollMs);
  const trace = query.data ?? null;
  const status = trace?.status ?? null;
  const states = stageStates(status, trace?.stage);
  const lastDone = states.lastIndexOf("done");
  const queryability = trace ? queryabilityLine(trace) : null;
  const enrichment = trace ? enrichmentLine(trace) : null;
  const times = trace ? traceTimes(trace) : [];
  const fetchError = query.error ? query.error.message || "Could not load trace" : null;

  return (
    <article
      aria-label={`Document ${documentId}`}
      className="flex flex-col gap-2 rounded-lg border border-paper-border bg-paper p-3 text-sm"
    >
      <header className="flex items-center gap-2">
        <span className="font-mono text-xs text-ink-500">#{documentId}</span>
        <span className="min-w-0 flex-1 truncate font-medium text-ink-900">
          {trace?.filename || "Document"}
        </span>
        <span
          data-testid="trace-status"
          className={`rounded-full px-2 py-0.5 text-xs ${TONE_BADGE[traceBadgeTone(status)]}`}
        >
          {trace ? (status ?? "unknown") : "loading…"}
        </span>
      </header>
      <ol aria-label="Pipeline stages" className="flex items-start">
        {STAGE_TRACK.map(([key, label], i) => (
          <li
            key={key}
            data-stage={key}
            data-state={states[i]}
            className="flex flex-1 flex-col items-center gap-1"
          >
            <div className="flex w-full items-center">
              <span
                aria-hidden="true"
                className={`h-0.5 flex-1 ${i === 0 ? "invisible" : i <= lastDone ? "bg-accent" : "bg-hairline-pane"}`}
              />
              <StageMark state={states[i]} />
              <span
                aria-hidden="true"
                className={`h-0.5 flex-1 ${
                  i === STAGE_TRACK.length - 1
                    ? "invisible"
                    : i < lastDone
                      ? "bg-accent"
                      : "bg-hairline-pane"
                }`}
              />
            </div>
            <span className={`text-xs ${states[i] === "failed" ? "text-denied" : "text-ink-600"}`}>
              {label}
              <span className="sr-only"> {STATE_WORD[states[i]]}</span>
            </span>
          </li>
        ))}
      </ol>
      {status === "failed" && trace ? (
        <p
          role="alert"
          className="rounded-md border border-denied-soft bg-denied-faint p-2 text-ink-900"
        >
          {failureText(trace)}
        </p>
      ) : null}
      {trace?.review_state?.needs_review === true && status !== "failed" ? (
        <p className="text-partial">Needs review — no text extracted or flagged for attention.</p>
      ) : null}
      {queryability ? <p className={TONE_TEXT[queryability.tone]}>{queryability.text}</p> : null}
      {enrichment ? <p className={TONE_TEXT[enrichment.tone]}>{enrichment.text}</p> : null}
      {times.length > 0 ? <p className="text-xs text-ink-500">{times.join(" · ")}</p> : null}
      {fetchError ? <p className="text-xs text-denied">{fetchError}</p> : null}
      {typeof trace?.case_id === "number" ? (
        <Link
          to={`/cases/${trace.case_id}`}
          className="self-start text-xs font-medium text-accent hover:underline"
        >
          Open in case
        </Link>
      ) : null}
    </article>
  );
}
