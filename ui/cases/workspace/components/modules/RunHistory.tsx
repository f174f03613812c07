import { CheckCircle2, Clock, Download, Loader2, RotateCcw, Trash2, XCircle } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { ApiError } from "@/core/api/ApiError";
import { useDownloadRun } from "@/cases/workspace/api/downloadRun";
import { useRemoveRun } from "@/cases/workspace/api/removeRun";
import { useRetryRun } from "@/cases/workspace/api/retryRun";
import { useWorkflowRuns } from "@/cases/workspace/api/workflowRuns";
import type { WorkflowTemplate } from "@/cases/workspace/utils/modules";
import {
  retryOutcome,
  runStatusLabel,
  runWhen,
  templateTitle,
  type ActiveRun,
  type WorkflowRun,
} from "@/cases/workspace/utils/workflows";
import { RunOutputDialog } from "./RunOutputDialog";

const messageOf = (error: unknown) =>
  error instanceof Error && error.message !== "" ? error.message : null;

function historyError(error: unknown): string {
  if (error instanceof ApiError && error.status === 503) {
    return "Run history isn’t provisioned in this environment yet.";
  }
  return messageOf(error) ?? "Could not load run history";
}

function StatusIcon({ status }: { status: string }) {
  if (status === "complete")
    return <CheckCircle2 aria-hidden="true" className="h-4 w-4 shrink-0 text-granted" />;
  if (status === "failed")
    return <XCircle aria-hidden="true" className="h-4 w-4 shrink-0 text-denied" />;
  if (status === "running")
    return <Loader2 aria-hidden="true" className="h-4 w-4 shrink-0 animate-spin text-ink-500" />;
  return <Clock aria-hidden="true" className="h-4 w-4 shrink-0 text-ink-500" />;
}

const iconButton =
  "inline-flex items-center gap-1 rounded-md border border-hairline-input bg-bg px-2 py-1 text-[11px] font-medium text-ink-800 hover:bg-bg-hover disabled:cursor-not-allowed disabled:opacity-50";

/** The case's workflow runs with their output, downloads, retries and removal. */
export function RunHistory({
  caseId,
  templates,
  readOnly,
  followBusy,
  onFollow,
}: {
  caseId: number;
  templates: readonly WorkflowTemplate[];
  readOnly: boolean;
  /** A run is starting or followed, so a retry that has not settled cannot be followed too. */
  followBusy: boolean;
  onFollow: (run: ActiveRun) => void;
}) {
  const runs = useWorkflowRuns(caseId);
  const download = useDownloadRun();
  const remove = useRemoveRun(caseId);
  const retry = useRetryRun(caseId);
  const [retrying, setRetrying] = useState<string | null>(null);
  const [open, setOpen] = useState<WorkflowRun | null>(null);

  const save = (run: WorkflowRun) =>
    download.mutate(
      { runId: run.run_id, title: templateTitle(templates, run.template_id) },
      { onError: (error) => toast.error(messageOf(error) ?? "Download failed") },
    );

  const onRetry = (run: WorkflowRun) => {
    setRetrying(run.run_id);
    retry.mutate(run.run_id, {
      onSettled: () => setRetrying(null),
      onSuccess: (answer) => {
        const outcome = retryOutcome(answer.status);
        if (outcome === "failed") {
          toast.error("Retry failed", { description: answer.error ?? undefined });
        } else if (outcome === "complete") {
          toast.success("Workflow re-run complete");
        } else {
          const templateId = answer.template_id ?? run.template_id;
          onFollow({
            runId: answer.run_id ?? run.run_id,
            templateId,
            templateTitle: templateTitle(templates, templateId),
            stage: typeof answer.stage === "string" ? answer.stage : "queued",
          });
        }
      },
      onError: (error) => toast.error(messageOf(error) ?? "Could not retry"),
    });
  };

  const onRemove = (run: WorkflowRun) =>
    remove.mutate(run.run_id, {
      onError: (error) => toast.error(messageOf(error) ?? "Could not remove run"),
    });

  if (runs.isPending) return <p className="text-xs text-ink-500">Loading run history…</p>;
  const list = runs.data ?? [];
  if (list.length === 0) {
    return (
      <p className="text-xs text-ink-500">
        {runs.isError
          ? historyError(runs.error)
          : "No workflow runs yet. Run a workflow from a module to start the timeline."}
      </p>
    );
  }
  return (
    <>
      <ul className="flex flex-col divide-y divide-hairline-pane rounded-md border border-hairline-pane">
        {list.map((run) => {
          const title = templateTitle(templates, run.template_id);
          const viewable = run.status === "complete" && !!run.output;
          const settled = run.status === "complete" || run.status === "failed";
          return (
            <li key={run.run_id} className="flex items-center gap-2 px-3 py-2">
              <StatusIcon status={run.status} />
              <div className="min-w-0 flex-1">
                <button
                  type="button"
                  title="View output"
                  disabled={!viewable}
                  onClick={() => setOpen(run)}
                  className="block max-w-full text-left text-xs font-medium text-ink-900 enabled:hover:underline disabled:cursor-default"
                >
                  {title}{" "}
                  <span className="font-normal text-ink-500">{runStatusLabel(run.status)}</span>
                </button>
                <p className="text-[11px] text-ink-500">{runWhen(run)}</p>
              </div>
              {run.status === "complete" ? (
                <button
                  type="button"
                  title="Download as Word Document"
                  onClick={() => save(run)}
                  className={iconButton}
                >
                  <Download aria-hidden="true" className="h-3 w-3" />
                  Download
                </button>
              ) : null}
              {!readOnly && run.status === "failed" ? (
                <button
                  type="button"
                  disabled={retrying !== null || followBusy}
                  onClick={() => onRetry(run)}
                  className={iconButton}
                >
                  {retrying === run.run_id ? (
                    <Loader2 aria-hidden="true" className="h-3 w-3 animate-spin" />
                  ) : (
                    <RotateCcw aria-hidden="true" className="h-3 w-3" />
                  )}
                  Retry
                </button>
              ) : null}
              {!readOnly && settled ? (
                <button
                  type="button"
                  aria-label="Remove run from history"
                  title="Remove from history"
                  onClick={() => onRemove(run)}
                  className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-denied"
                >
                  <Trash2 aria-hidden="true" className="h-3.5 w-3.5" />
                </button>
              ) : null}
            </li>
          );
        })}
      </ul>
      {open ? (
        <RunOutputDialog
          run={open}
          title={templateTitle(templates, open.template_id)}
          onDownload={() => save(open)}
          onClose={() => setOpen(null)}
        />
      ) : null}
    </>
  );
}
