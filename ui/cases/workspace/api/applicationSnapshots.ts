import { queryOptions, useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { snapshotView, type ReviewDecision, type SnapshotView } from "../utils/snapshot";

/**
 * GET /api/cases/{id}/labor-law-analysis/snapshots. A 503 means the snapshot runtime is not
 * active here; a list with an unbound snapshot, or a failed read, cannot be verified.
 */
export async function fetchApplicationSnapshots(
  caseId: number,
  signal?: AbortSignal,
): Promise<SnapshotView> {
  let response: Response;
  try {
    response = await fetch(apiUrl(`/api/cases/${caseId}/labor-law-analysis/snapshots`), {
      signal,
    });
  } catch (error) {
    if (signal?.aborted) throw error;
    return { kind: "unverified" };
  }
  if (response.status === 503) return { kind: "unavailable" };
  if (!response.ok) return { kind: "unverified" };
  try {
    return snapshotView(await response.json(), caseId);
  } catch {
    return { kind: "ready", current: null };
  }
}

export function applicationSnapshotsQuery(caseId: number | null) {
  return queryOptions({
    queryKey: queryKeys.applicationSnapshots(caseId ?? ""),
    queryFn: ({ signal }) => fetchApplicationSnapshots(caseId as number, signal),
    enabled: caseId !== null,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

/** POST /api/cases/{id}/labor-law-analysis/snapshots/{snapshot_id}/review. */
export async function reviewSnapshot(
  caseId: number,
  snapshotId: number | string,
  reviewState: ReviewDecision,
): Promise<unknown> {
  const response = await fetch(
    apiUrl(
      `/api/cases/${caseId}/labor-law-analysis/snapshots/${encodeURIComponent(String(snapshotId))}/review`,
    ),
    {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ decision: reviewState }),
    },
  );
  return readJsonOrThrow(response, "Snapshot review");
}

/** Recording a review decision; the snapshot list and the pulse (its snapshot state) reload. */
export function useReviewSnapshot(caseId: number) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({
      snapshotId,
      reviewState,
    }: {
      snapshotId: number | string;
      reviewState: ReviewDecision;
    }) => reviewSnapshot(caseId, snapshotId, reviewState),
    onSuccess: () =>
      Promise.all([
        client.invalidateQueries({ queryKey: queryKeys.applicationSnapshots(caseId) }),
        client.invalidateQueries({ queryKey: queryKeys.casePulse(caseId) }),
      ]),
  });
}
