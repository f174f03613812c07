import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { ApiError } from "@/core/api/ApiError";
import { queryKeys } from "@/core/queryKeys";
import { useRunStatus } from "@/cases/workspace/api/runStatus";
import { useRunWorkflow } from "@/cases/workspace/api/runWorkflow";
import type { WorkflowTemplate } from "@/cases/workspace/utils/modules";
import { statusOutcome, type ActiveRun } from "@/cases/workspace/utils/workflows";

const RUN_STORAGE_MISSING = "Workflow run storage isn’t provisioned in this environment yet.";

export interface ActiveRunState {
  /** The template whose run is starting or followed. */
  templateId: string | null;
  active: ActiveRun | null;
  drafter: string | null;
  busy: boolean;
  start: (template: WorkflowTemplate) => void;
  /** Follows a run already under way (a retry that has not settled). */
  follow: (run: ActiveRun) => void;
}

/**
 * The tab's one followed run: started from a template (or handed over by a retry), its status
 * read at once and every 1500 ms until it answers `complete` or `failed`; failed reads only log.
 */
export function useActiveRun(caseId: number): ActiveRunState {
  const client = useQueryClient();
  const runMutation = useRunWorkflow(caseId);
  const [starting, setStarting] = useState<string | null>(null);
  const [active, setActive] = useState<ActiveRun | null>(null);
  const generation = useRef(0);
  const [follow, setFollow] = useState(0);
  const status = useRunStatus(active?.runId ?? null, follow);

  const followRun = useCallback((run: ActiveRun) => {
    generation.current += 1;
    setFollow(generation.current);
    setActive(run);
  }, []);

  const start = useCallback(
    (template: WorkflowTemplate) => {
      setStarting(template.id);
      runMutation.mutate(template.id, {
        onSuccess: (answer) =>
          followRun({
            runId: answer.run_id,
            templateId: template.id,
            templateTitle: template.title,
            stage: "queued",
          }),
        onError: (error) => {
          setStarting(null);
          const message =
            error instanceof ApiError && error.status === 503
              ? RUN_STORAGE_MISSING
              : error.message || "Could not run workflow";
          toast.info(message);
        },
      });
    },
    [runMutation, followRun],
  );

  const answer = status.data;
  useEffect(() => {
    if (!active || !answer) return;
    const outcome = statusOutcome(answer.status);
    if (outcome === "pending") {
      if (typeof answer.stage === "string" && answer.stage !== active.stage) {
        setActive({ ...active, stage: answer.stage });
      }
      return;
    }
    if (outcome === "complete") toast.success(`${active.templateTitle} complete`);
    else toast.error(`${active.templateTitle} failed`, { description: answer.error ?? undefined });
    setActive(null);
    setStarting(null);
    void client.invalidateQueries({ queryKey: queryKeys.workflowRuns(caseId) });
  }, [active, answer, caseId, client]);

  const pollError = status.error;
  useEffect(() => {
    if (pollError) console.error("Error polling workflow run status:", pollError);
  }, [pollError, status.errorUpdatedAt]);

  return {
    templateId: active?.templateId ?? starting,
    active,
    drafter: typeof answer?.drafter === "string" ? answer.drafter : null,
    busy: starting !== null || active !== null,
    start,
    follow: followRun,
  };
}
