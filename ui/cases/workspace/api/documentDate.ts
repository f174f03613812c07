import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";

/**
 * PATCH /api/cases/{id}/documents/{document_id}/date with `document_date` (YYYY-MM-DD). Fails
 * with an `ApiError` carrying the status: the body's `detail`, else "Document date update
 * error: <status>". Every call reports `case.document.date_correct`.
 */
export async function updateDocumentDate(
  caseId: number,
  documentId: number,
  date: string,
): Promise<unknown> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/cases/${caseId}/documents/${documentId}/date`), {
      method: "PATCH",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ document_date: date }),
    });
    status = response.status;
    return await readJsonOrThrow(response, "Document date update");
  } finally {
    recordRequestPerf(
      "case.document.date_correct",
      start,
      status,
      { case_id: caseId, document_id: documentId },
      { always: true },
    );
  }
}

/** Saves a document's date; the case record is read again once the service has it. */
export function useUpdateDocumentDate(caseId: number) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ documentId, date }: { documentId: number; date: string }) =>
      updateDocumentDate(caseId, documentId, date),
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: queryKeys.case(caseId) });
    },
  });
}
