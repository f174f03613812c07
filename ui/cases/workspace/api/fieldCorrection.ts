import { readJsonOrThrow } from "../../../core/api/readJson";
import { apiUrl } from "../../../core/settings";
import { nowMs, recordRequestPerf } from "../../../core/telemetry/perf";

export interface FieldCorrection {
  field: string;
  value: string;
  sourceDocumentId?: number;
  sourceNote?: string;
}

/**
 * PATCH /api/cases/{id}/fields: records an attorney-confirmed value. Fails with the body's
 * `detail`, else "Case field correction error: <status>", carrying the status. Always timed as
 * "case.field_correct".
 */
export async function correctCaseField(
  caseId: number | string,
  correction: FieldCorrection,
): Promise<unknown> {
  const body: Record<string, unknown> = { field: correction.field, value: correction.value };
  if (correction.sourceDocumentId !== undefined) {
    body.source_document_id = correction.sourceDocumentId;
  }
  if (correction.sourceNote) body.source_note = correction.sourceNote;
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/cases/${caseId}/fields`), {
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
      { case_id: caseId, field: correction.field },
      { always: true },
    );
  }
}
