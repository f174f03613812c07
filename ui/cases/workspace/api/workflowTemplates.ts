import { queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";
import type { WorkflowTemplate } from "../utils/modules";

/** GET /api/workflows/templates; a body that is not an array gives no templates. */
export async function listWorkflowTemplates(signal?: AbortSignal): Promise<WorkflowTemplate[]> {
  const response = await fetch(apiUrl("/api/workflows/templates"), {
    credentials: "include",
    signal,
  });
  const body = await readJsonOrThrow<unknown>(response, "List workflows");
  return Array.isArray(body)
    ? (body as WorkflowTemplate[]).filter((t) => t && typeof t.id === "string")
    : [];
}

export function workflowTemplatesQuery() {
  return queryOptions({
    queryKey: queryKeys.workflowTemplates(),
    queryFn: ({ signal }) => listWorkflowTemplates(signal),
    retry: false,
    refetchOnWindowFocus: false,
  });
}

/** The template catalogue; a failed read offers none. */
export function useWorkflowTemplates(): WorkflowTemplate[] {
  return useQuery(workflowTemplatesQuery()).data ?? [];
}
