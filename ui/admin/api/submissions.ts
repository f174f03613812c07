import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

export interface AdminManifestEntry {
  name?: string;
  flags?: string[] | null;
  r2_key?: string | null;
}

/** A client's case folder as the review team sees it. */
export interface AdminSubmission {
  id: number;
  status?: string | null;
  org_name?: string | null;
  submitted_by_email?: string | null;
  case_caption?: string | null;
  manifest?: AdminManifestEntry[] | null;
  file_count?: number | null;
  total_bytes?: number | null;
  cost_estimate?: { cost_usd_low?: number | null; cost_usd_high?: number | null } | null;
  submitted_at?: string | null;
  created_at?: string | null;
  case_id?: number | null;
  reject_reason?: string | null;
}

export interface ApprovalResult {
  documents_staged?: number;
  case_id?: number;
  created_case?: boolean;
  batch_already_running?: boolean;
  batch_error?: string | null;
}

const postJson = (body: unknown): RequestInit => ({
  method: "POST",
  headers: { "Content-Type": "application/json" },
  body: JSON.stringify(body),
});

/** GET /api/admin/submissions; anything but a `submissions` list is empty. */
export async function listSubmissions(): Promise<AdminSubmission[]> {
  const response = await fetch(apiUrl("/api/admin/submissions"));
  const body = await readJsonOrThrow<unknown>(response, "Submissions queue");
  return Array.isArray(body) ? [] : listFromBody<AdminSubmission>(body, "submissions");
}

/** Stages the files on `caseId`, or on a new case when null, and starts the processing run. */
export async function approveSubmission(
  submission: Pick<AdminSubmission, "id">,
  caseId: number | null,
): Promise<ApprovalResult> {
  const response = await fetch(
    apiUrl(`/api/admin/submissions/${submission.id}/approve`),
    postJson({ case_id: caseId }),
  );
  const body = await readJsonOrThrow<unknown>(response, "Approve submission");
  return body && typeof body === "object" ? (body as ApprovalResult) : {};
}

/** Returns the submission to its client with `reason`. */
export async function rejectSubmission(
  submission: Pick<AdminSubmission, "id">,
  reason: string,
): Promise<void> {
  const response = await fetch(
    apiUrl(`/api/admin/submissions/${submission.id}/reject`),
    postJson({ reason }),
  );
  await readJsonOrThrow(response, "Reject submission");
}

export function adminSubmissionsQuery() {
  return queryOptions({ queryKey: queryKeys.adminSubmissions(), queryFn: listSubmissions });
}

export const useAdminSubmissions = () => useQuery(adminSubmissionsQuery());

/** An approval files documents on a case (perhaps a new one) and fills the processing queue. */
export function useApproveSubmission() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ submission, caseId }: { submission: AdminSubmission; caseId: number | null }) =>
      approveSubmission(submission, caseId),
    onSuccess: (result) => {
      void client.invalidateQueries({ queryKey: queryKeys.adminSubmissions() });
      void client.invalidateQueries({ queryKey: queryKeys.cases() });
      if (typeof result.case_id === "number") {
        void client.invalidateQueries({ queryKey: queryKeys.case(result.case_id) });
      }
      void client.invalidateQueries({ queryKey: queryKeys.pipelineQueue() });
      void client.invalidateQueries({ queryKey: queryKeys.pipelineStats() });
    },
  });
}

export function useRejectSubmission() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ submission, reason }: { submission: AdminSubmission; reason: string }) =>
      rejectSubmission(submission, reason),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.adminSubmissions() }),
  });
}
