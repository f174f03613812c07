import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import { nowMs, recordRequestPerf } from "@/core/telemetry/perf";
import type { CaseListRecord } from "../types";
import { isHotCase } from "../utils/caseGroups";
import { caseCaption } from "../utils/caseText";

/** PATCH /api/cases/{id} with `{ is_priority }`; always timed as "case.priority.update". */
export async function setCasePriority(caseId: number, isPriority: boolean): Promise<unknown> {
  const start = nowMs();
  let status: number | "error" = "error";
  try {
    const response = await fetch(apiUrl(`/api/cases/${caseId}`), {
      method: "PATCH",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ is_priority: isPriority }),
    });
    status = response.status;
    return await readJsonOrThrow(response, "Case update");
  } finally {
    recordRequestPerf(
      "case.priority.update",
      start,
      status,
      { case_id: caseId, is_priority: isPriority },
      { always: true },
    );
  }
}

/** The banner text of a failed priority change. */
export function priorityFailureText(raising: boolean, caption: string, message: string): string {
  return `${raising ? "Could not raise" : "Could not relegate"} ${caption}: ${message}`;
}

/**
 * Moves a case in or out of the hot cases: sends the opposite of its current hotness, then waits
 * for every active case list to be read again so the row moves only once the service agrees.
 * A failure rejects with the banner text.
 */
export function useCasePriorityChange() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (record: CaseListRecord) => {
      const raising = !isHotCase(record);
      try {
        await setCasePriority(record.id, raising);
      } catch (error) {
        const message = error instanceof Error ? error.message : String(error);
        throw new Error(priorityFailureText(raising, caseCaption(record), message));
      }
      await client.invalidateQueries({ queryKey: queryKeys.cases() });
    },
  });
}
