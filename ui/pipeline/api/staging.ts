import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";

/** One file held for a person's decision before it is filed to a case. */
export interface StagedIntake {
  intake_id: number;
  filename?: string | null;
  staging_status?: string | null;
  confidence?: number | null;
  created_at?: string | null;
}

/** The held files; anything but a list is empty. */
export async function fetchStaging(): Promise<StagedIntake[]> {
  const response = await fetch(apiUrl("/api/pipeline/staging"));
  if (!response.ok) throw new ApiError(`Staging error: ${response.status}`, response.status);
  const body: unknown = await response.json();
  return Array.isArray(body) ? (body as StagedIntake[]) : [];
}

export function stagingQuery() {
  return queryOptions({
    queryKey: queryKeys.pipelineStaging(),
    queryFn: fetchStaging,
    refetchInterval: 10_000,
    staleTime: 5_000,
  });
}

/** The number of held files nobody has decided yet; skipped (0) while `enabled` is false. */
export function usePendingStagedCount(enabled: boolean): number {
  const query = useQuery({
    ...stagingQuery(),
    enabled,
    select: (rows) => rows.filter((r) => r.staging_status === "pending").length,
  });
  return query.data ?? 0;
}

/** One decision on a held file; no answer body is read. */
async function decide(
  path: string,
  body: unknown,
  label: string,
  event: string,
  metadata: Record<string, unknown>,
): Promise<void> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(path), {
      method: "POST",
      ...(body === undefined
        ? {}
        : { headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) }),
    });
    status = response.status;
    if (!response.ok) await readJsonOrThrow(response, label);
  } finally {
    recordRequestPerf(event, start, status, metadata, { always: true });
  }
}

/** Files the held file to its matched case and processes it; refused when it has no match. */
export const approveStagedIntake = (intakeId: number) =>
  decide(
    `/api/pipeline/staging/${intakeId}/approve`,
    undefined,
    "Approve",
    "pipeline.staging.approve",
    { intake_id: intakeId },
  );

/** Discards the held file unprocessed. */
export const rejectStagedIntake = (intakeId: number) =>
  decide(
    `/api/pipeline/staging/${intakeId}/reject`,
    undefined,
    "Reject",
    "pipeline.staging.reject",
    { intake_id: intakeId },
  );

/** Files the held file to another case and processes it. */
export const reassignStagedIntake = (intakeId: number, caseId: number) =>
  decide(
    `/api/pipeline/staging/${intakeId}/reassign`,
    { case_id: caseId },
    "Reassign",
    "pipeline.staging.reassign",
    { intake_id: intakeId, case_id: caseId },
  );

export const useStagingQueue = () => useQuery(stagingQuery());

/** Every decision changes the held list, and the processing queue once a file is filed. */
function useStagingInvalidation() {
  const client = useQueryClient();
  return () => {
    void client.invalidateQueries({ queryKey: queryKeys.pipelineStaging() });
    void client.invalidateQueries({ queryKey: queryKeys.pipelineQueue() });
    void client.invalidateQueries({ queryKey: queryKeys.pipelineStats() });
  };
}

export type StagingDecision =
  | { action: "approve"; intakeId: number }
  | { action: "reject"; intakeId: number }
  | { action: "reassign"; intakeId: number; caseId: number };

export function useStagingDecision() {
  const onSettled = useStagingInvalidation();
  return useMutation({
    mutationFn: (decision: StagingDecision) =>
      decision.action === "approve"
        ? approveStagedIntake(decision.intakeId)
        : decision.action === "reject"
          ? rejectStagedIntake(decision.intakeId)
          : reassignStagedIntake(decision.intakeId, decision.caseId),
    onSettled,
  });
}

export interface BulkRejectResult {
  total: number;
  failures: { intakeId: number; message: string }[];
}

/** Rejects the held files strictly one after another; a failure does not stop the rest. */
export function useBulkRejectStaged() {
  const onSettled = useStagingInvalidation();
  return useMutation({
    mutationFn: async (intakeIds: readonly number[]): Promise<BulkRejectResult> => {
      const failures: BulkRejectResult["failures"] = [];
      for (const intakeId of intakeIds) {
        try {
          await rejectStagedIntake(intakeId);
        } catch (error) {
          failures.push({
            intakeId,
            message: error instanceof Error ? error.message : String(error),
          });
        }
      }
      return { total: intakeIds.length, failures };
    },
    onSettled,
  });
}
