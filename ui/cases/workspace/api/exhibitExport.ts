import { queryOptions, useMutation } from "@tanstack/react-query";
import { ApiError } from "@/core/api/ApiError";
import type { ExportFormat } from "@/core/exhibits/basketStore";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

export interface SkippedExhibit {
  document_id: number;
  filename?: string | null;
  reason: string;
}

export interface ExportResult {
  download_url: string;
  share_url: string;
  exhibit_count?: number;
  exhibits?: unknown[];
  skipped?: SkippedExhibit[];
}

export type ExportStatus = "queued" | "working" | "completed" | "failed" | "expired";

export interface ExportStatusRecord extends Partial<ExportResult> {
  status: ExportStatus;
  error?: string | null;
  format?: ExportFormat | null;
}

export type StartAnswer = { job_id: string | number; format?: string } | ExportResult;

/** Thrown when the export endpoints answer 404 without a usable detail. */
export class ExportUnavailableError extends ApiError {}

async function bodyOf(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return {};
  }
}

/** The 404 detail when it is usable: a non-empty text other than "Not Found". */
function usableDetail(body: unknown): string | undefined {
  const detail = (body as { detail?: unknown } | null)?.detail;
  return typeof detail === "string" && detail.trim() !== "" && detail !== "Not Found"
    ? detail
    : undefined;
}

/** POST /api/cases/{id}/exhibits/export: a job to follow, or a finished result. */
export async function startExhibitExport(
  caseId: number | string,
  documentIds: number[],
  format: ExportFormat,
): Promise<StartAnswer> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/exhibits/export`), {
    method: "POST",
    credentials: "include",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ document_ids: documentIds, format }),
  });
  if (response.ok) return (await response.json()) as StartAnswer;
  const body = await bodyOf(response);
  if (response.status === 404) {
    const detail = usableDetail(body);
    if (!detail) throw new ExportUnavailableError("Export service not deployed yet.", 404);
    throw new ApiError(detail, 404);
  }
  const detail = (body as { detail?: unknown } | null)?.detail;
  const message =
    typeof detail === "string"
      ? detail
      : typeof (detail as { message?: unknown } | null)?.message === "string"
        ? (detail as { message: string }).message
        : `Exhibit export error: ${response.status}`;
  throw new ApiError(message, response.status);
}

/** GET /api/cases/{id}/exhibits/export/{job_id}. */
export async function exhibitExportStatus(
  caseId: number | string,
  jobId: string,
): Promise<ExportStatusRecord> {
  const response = await fetch(
    apiUrl(`/api/cases/${caseId}/exhibits/export/${encodeURIComponent(jobId)}`),
    { credentials: "include" },
  );
  if (response.ok) return (await response.json()) as ExportStatusRecord;
  const body = await bodyOf(response);
  if (response.status === 404) {
    const detail = usableDetail(body);
    if (!detail) {
      throw new ExportUnavailableError("Export service updating, try again shortly.", 404);
    }
    throw new ApiError(detail, 404);
  }
  const detail = (body as { detail?: unknown } | null)?.detail;
  throw new ApiError(
    typeof detail === "string" && detail !== ""
      ? detail
      : `Export status error: ${response.status}`,
    response.status,
  );
}

/** One status read; the dialog's poll schedules them itself, so no retries or caching here. */
export function exhibitExportStatusQuery(caseId: number | string, jobId: string) {
  return queryOptions({
    queryKey: queryKeys.exhibitExport(caseId, jobId),
    queryFn: () => exhibitExportStatus(caseId, jobId),
    retry: false,
    staleTime: 0,
    gcTime: 0,
  });
}

/** Starts an export of the basket; nothing cached holds what it changes. */
export function useStartExhibitExport(caseId: number | string) {
  return useMutation({
    mutationFn: ({ documentIds, format }: { documentIds: number[]; format: ExportFormat }) =>
      startExhibitExport(caseId, documentIds, format),
  });
}
