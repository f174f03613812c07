import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "../api/readJson";
import { queryKeys } from "../queryKeys";
import { apiUrl } from "../settings";
import { nowMs, recordRequestPerf } from "../telemetry/perf";
import { toPositiveId } from "./positiveId";

export interface FieldCorrection {
  field: string;
  value: unknown;
  source_document_id?: number | null;
  source_note?: string;
}

/**
 * PATCH /api/cases/{id}/fields: an attorney-confirmed field value. Fails with an `ApiError`
 * carrying the status (the body's `detail`, else "Case field correction error: <status>").
 */
export async function correctCaseField(
  caseId: number | string,
  correction: FieldCorrection,
): Promise<unknown> {
  const id = toPositiveId(caseId);
  if (id === null) throw new Error("The case id is not valid");
  const body: Record<string, unknown> = { field: correction.field, value: correction.value };
  if (correction.source_document_id !== undefined && correction.source_document_id !== null) {
    body.source_document_id = correction.source_document_id;
  }
  if (correction.source_note) body.source_note = correction.source_note;
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/cases/${id}/fields`), {
      method: "PATCH",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    status = response.status;
    return await readJsonOrThrow(response, "Case field correction");
  } finally {
    recordRequestPerf(
      "case.field_correct",
      start,
      status,
      { case_id: id, field: correction.field },
      { always: true },
    );
  }
}

/** Writes a confirmed field value; the case record is read again once the service has it. */
export function useCorrectCaseField() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({
      caseId,
      correction,
    }: {
      caseId: number | string;
      correction: FieldCorrection;
    }) => correctCaseField(caseId, correction),
    onSuccess: (_result, { caseId }) => {
      void client.invalidateQueries({ queryKey: queryKeys.case(caseId) });
    },
  });
}
