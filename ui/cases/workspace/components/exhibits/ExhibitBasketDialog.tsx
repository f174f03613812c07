import { ArrowDown, ArrowUp, Loader2, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import {
  useBasket,
  useExhibitBasket,
  useExportJob,
  type ExportFormat,
} from "@/core/exhibits/basketStore";
import { exhibitLetter } from "@/core/exhibits/letters";
import {
  ExportUnavailableError,
  useStartExhibitExport,
  type ExportResult,
} from "../../api/exhibitExport";
import { exportFooter } from "../../utils/exportPoll";
import { ExportResultCard } from "./ExportResultCard";
import { useExportPoll } from "./useExportPoll";

export interface BasketDocument {
  filename?: string | null;
  original_filename?: string | null;
}

type DialogState = "idle" | "submitting" | "done" | "unavailable" | "error";

const nameOf = (id: number, docs: ReadonlyMap<number, BasketDocument>) =>
  docs.get(id)?.filename || docs.get(id)?.original_filename || `Document #${id}`;

const isResult = (v: unknown): v is ExportResult =>
  !!v && typeof v === "object" && "download_url" in v;

/** The case's exhibit basket: order, remove, export and follow the export. */
export function ExhibitBasketDialog({
  caseId,
  documents,
  anchor,
  onClose,
}: {
  caseId: number;
  documents: ReadonlyMap<number, BasketDocument>;
  /** Where the dialog hangs from (the button's bottom right, in viewport pixels). */
  anchor: { top: number; right: number };
  onClose: () => void;
}) {
  const basket = useBasket(caseId);
  const job = useExportJob(caseId);
  const { move, remove, clear, setJob, clearJob } = useExhibitBasket.getState();
  const start = useStartExhibitExport(caseId);
  const { status: polled, health, checkAgain } = useExportPoll(caseId, job?.jobId, true);
  const [state, setState] = useState<DialogState>("idle");
  const [direct, setDirect] = useState<ExportResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => root.current?.focus({ preventScroll: true }), []);

  const status = polled?.status ?? "queued";
  const footer = exportFooter({
    hasJob: !!job,
    status,
    health,
    error: polled?.error,
    showResult: false,
  });
  const busy = state === "submitting" || footer.running;

  const exportAs = (format: ExportFormat) => {
    setState("submitting");
    setDirect(null);
    setError(null);
    clearJob(caseId);
    start.mutate(
      { documentIds: basket, format },
      {
        onSuccess: (answer) => {
          if (isResult(answer)) {
            setDirect(answer);
            setState("done");
          } else {
            setJob(caseId, { jobId: String(answer.job_id), format });
            setState("idle");
          }
        },
        onError: (e) => {
          if (e instanceof ExportUnavailableError) {
            setState("unavailable");
          } else {
            setError(e instanceof Error && e.message ? e.message : "Export failed.");
            setState("error");
          }
        },
      },
    );
  };

  const keyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape") {
      e.stopPropagation();
      onClose();
    }
  };
  const polledResult = job && status === "completed" && polled && isResult(polled) ? polled : null;
  const result = polledResult ?? direct;
  const retryFormat: ExportFormat = job?.format ?? polled?.format ?? "binder";

  return (
    <div
      ref={root}
      role="dialog"
      aria-label="Exhibit basket"
      tabIndex={-1}
      onKeyDown={keyDown}
      style={{ top: anchor.top, right: anchor.right }}
      className="fixed z-40 flex max-h-[70vh] w-96 flex-col rounded-lg border border-hairline-pane bg-bg shadow-lg outline-none"
    >
      <div className="flex items-center justify-between border-b border-hairline-pane px-3 py-2">
        <div>
          <h2 className="text-sm font-semibold text-ink-900">
            {basket.length === 0 ? "Exhibits" : `Exhibits · ${basket.length}`}
          </h2>
          {basket.length > 0 ? <p className="text-[11px] text-ink-500">order = lettering</p> : null}
        </div>
        <button
          type="button"
          aria-label="Close exhibit basket"
          onClick={onClose}
          className="rounded p-1 hover:bg-bg-hover"
        >
          <X aria-hidden="true" className="h-4 w-4" />
        </button>
      </div>
      <div className="flex-1 overflow-y-auto px-3 py-2 text-xs">
        {basket.length === 0 ? (
          <div className="space-y-2 text-ink-600">
            <p className="font-medium text-ink-800">
              Build an exhibit package from this case’s documents.
            </p>
            <p>
              Tap the bookmark on any document — in the Documents tab or on a chat citation — to add
              it here.
            </p>
            <p>
              Your order sets the exhibit lettering (A, B, C…). Export as a combined PDF or ZIP with
              a 2-day share link.
            </p>
          </div>
        ) : (
          <ol className="space-y-1">
            {basket.map((id, i) => {
              const name = nameOf(id, documents);
              return (
                <li key={id} className="flex items-center gap-2">
                  <span className="w-8 shrink-0 font-mono font-semibold text-ink-800">
                    {exhibitLetter(i)}
                  </span>
                  <span className="min-w-0 flex-1 truncate text-ink-900" title={name}>
                    {name}
                  </span>
                  <button
                    type="button"
                    aria-label={`Move ${name} up`}
                    disabled={i === 0}
                    onClick={() => move(caseId, i, -1)}
                    className="rounded p-0.5 hover:bg-bg-hover disabled:opacity-40"
                  >
                    <ArrowUp aria-hidden="true" className="h-3.5 w-3.5" />
                  </button>
                  <button
                    type="button"
                    aria-label={`Move ${name} down`}
                    disabled={i === basket.length - 1}
                    onClick={() => move(caseId, i, 1)}
                    className="rounded p-0.5 hover:bg-bg-hover disabled:opacity-40"
                  >
                    <ArrowDown aria-hidden="true" className="h-3.5 w-3.5" />
                  </button>
                  <button
                    type="button"
                    aria-label={`Remove ${name} from exhibits`}
                    onClick={() => remove(caseId, id)}
                    className="rounded p-0.5 hover:bg-bg-hover"
                  >
                    <X aria-hidden="true" className="h-3.5 w-3.5" />
                  </button>
                </li>
              );
            })}
          </ol>
        )}
      </div>
      <div className="space-y-2 border-t border-hairline-pane px-3 py-2 text-xs">
        {result ? <ExportResultCard result={result} /> : null}
        {footer.spinner ? (
          <p className="flex items-center gap-1.5 text-ink-700" role="status">
            <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
            {footer.spinner}
          </p>
        ) : null}
        {footer.notice ? (
          <div className="flex items-center justify-between gap-2 text-ink-700">
            <p>{footer.notice}</p>
            <button type="button" onClick={checkAgain} className="font-medium text-accent">
              Check again
            </button>
          </div>
        ) : null}
        {footer.failed ? (
          <div className="flex items-center justify-between gap-2 text-denied">
            <p>{footer.failed}</p>
            <button
              type="button"
              onClick={() => exportAs(retryFormat)}
              className="font-medium text-accent"
            >
              Retry export
            </button>
          </div>
        ) : null}
        {footer.expired ? <p className="text-ink-700">{footer.expired}</p> : null}
        {state === "unavailable" ? (
          <p className="text-ink-700">Export service not deployed yet.</p>
        ) : null}
        {state === "error" && error ? <p className="text-denied">{error}</p> : null}
        <div className="flex items-center gap-2">
          {(["binder", "zip"] as const).map((format) => (
            <button
              key={format}
              type="button"
              disabled={busy || basket.length === 0}
              onClick={() => exportAs(format)}
              className="rounded-md border border-hairline-input px-2.5 py-1 font-medium text-ink-800 hover:bg-bg-hover disabled:cursor-not-allowed disabled:opacity-50"
            >
              {format === "binder" ? "PDF binder" : "ZIP"}
            </button>
          ))}
          <button
            type="button"
            disabled={busy}
            onClick={() => {
              clear(caseId);
              onClose();
            }}
            className="ml-auto rounded-md px-2 py-1 text-ink-600 hover:bg-bg-hover disabled:opacity-50"
          >
            Clear all
          </button>
        </div>
      </div>
    </div>
  );
}
