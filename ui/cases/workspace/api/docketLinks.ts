import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { candidateBody } from "../utils/docket/reconcile";
import type { LinkAnswer, ReconcileCandidate } from "../utils/docket/types";

async function postJson<T>(path: string, label: string, body?: unknown): Promise<T> {
  const response = await fetch(apiUrl(path), {
    method: "POST",
    ...(body === undefined
      ? {}
      : { headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) }),
  });
  return (await readJsonOrThrow<T>(response, label)) ?? ({} as T);
}

/** POST …/docket/{entry}/link; the answer may name a different entry as the one linked. */
export function linkDocketEntry(
  caseId: number | string,
  entryId: number,
  documentId: number,
  candidate: ReconcileCandidate | null,
): Promise<LinkAnswer> {
  const body = candidate
    ? { document_id: documentId, ...candidateBody(candidate) }
    : { document_id: documentId };
  return postJson(`/api/cases/${caseId}/docket/${entryId}/link`, "Docket link", body);
}

/** POST …/docket/{entry}/decline: the service stops offering this match. */
export function declineDocketCandidate(
  caseId: number | string,
  candidate: ReconcileCandidate,
): Promise<unknown> {
  return postJson(
    `/api/cases/${caseId}/docket/${candidate.docket_entry_id}/decline`,
    "Docket decline",
    {
      document_id: candidate.document_id,
      ...candidateBody(candidate),
      reason: "incorrect_match",
    },
  );
}

/** POST …/docket/{entry}/unlink. */
export function unlinkDocketEntry(caseId: number | string, entryId: number): Promise<unknown> {
  return postJson(`/api/cases/${caseId}/docket/${entryId}/unlink`, "Docket unlink");
}

/** Every link write, answered or failed, makes the cached candidates of the case stale. */
function useDropReconcile(caseId: number | string) {
  const client = useQueryClient();
  return () => client.removeQueries({ queryKey: queryKeys.docketReconcile(caseId) });
}

/** A changed link changes the docket's rows: it is read again. */
function useRereadDocket(caseId: number | string) {
  const client = useQueryClient();
  return () => void client.invalidateQueries({ queryKey: queryKeys.caseDocket(caseId) });
}

export function useLinkDocketEntry(caseId: number | string) {
  const drop = useDropReconcile(caseId);
  const reread = useRereadDocket(caseId);
  return useMutation({
    mutationFn: (v: {
      entryId: number;
      documentId: number;
      candidate: ReconcileCandidate | null;
    }) => linkDocketEntry(caseId, v.entryId, v.documentId, v.candidate),
    onSuccess: reread,
    onSettled: drop,
  });
}

export function useDeclineDocketCandidate(caseId: number | string) {
  const drop = useDropReconcile(caseId);
  return useMutation({
    mutationFn: (candidate: ReconcileCandidate) => declineDocketCandidate(caseId, candidate),
    onSettled: drop,
  });
}

export function useUnlinkDocketEntry(caseId: number | string) {
  const drop = useDropReconcile(caseId);
  const reread = useRereadDocket(caseId);
  return useMutation({
    mutationFn: (entryId: number) => unlinkDocketEntry(caseId, entryId),
    onSuccess: reread,
    onSettled: drop,
  });
}
