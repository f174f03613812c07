import { useMutation } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";
import type { ReportRun } from "../types";

/**
 * POST /api/reports/{id}/run with `{filters}`; fails with the body's `detail`, else
 * "Run report error: <status>", and the error carries the status.
 */
export async function runReport(
  templateId: string,
  filters: Record<string, unknown> = {},
): Promise<ReportRun> {
  const response = await fetch(apiUrl(`/api/reports/${encodeURIComponent(templateId)}/run`), {
    method: "POST",
    credentials: "include",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ filters }),
  });
  return readJsonOrThrow<ReportRun>(response, "Run report");
}

/** Runs a report. A run changes nothing the interface holds, so nothing is invalidated. */
export function useRunReport() {
  return useMutation({
    mutationFn: ({ templateId }: { templateId: string }) => runReport(templateId, {}),
  });
}
