import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { AcquireAnswer } from "../utils/docket/types";

/** POST /api/cases/{id}/docket/{entry_id}/acquire: starts a durable download or court order. */
export async function acquireDocketEntry(
  caseId: number | string,
  entryId: number,
): Promise<AcquireAnswer> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/cases/${caseId}/docket/${entryId}/acquire`), {
      method: "POST",
    });
    status = response.status;
    return (await readJsonOrThrow<AcquireAnswer>(response, "Case docket acquisition")) ?? {};
  } finally {
    recordRequestPerf(
      "case.docket.acquire",
      start,
      status,
      { case_id: caseId, entry_id: entryId },
      { always: true },
    );
  }
}

/**
 * Acquires one docket document. Once accepted the docket is read again (its answer moves the
 * acquisition on) and, when the document is already on the case, the case record too. Neither
 * read is awaited: the caller records the acceptance before the docket's answer is applied.
 */
export function useAcquireDocketEntry(caseId: number | string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (entryId: number) => acquireDocketEntry(caseId, entryId),
    onSuccess: (answer) => {
      if (typeof answer.acquisition?.document_id === "number") {
        void client.invalidateQueries({ queryKey: queryKeys.case(caseId) });
      }
      void client.invalidateQueries({ queryKey: queryKeys.caseDocket(caseId) });
    },
  });
}
