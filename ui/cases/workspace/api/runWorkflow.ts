import { useMutation } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";

export interface RunStarted {
  run_id: string;
  status?: string;
  stage?: string | null;
}

/** POST /api/workflows/templates/{id}/run with the case as input; answers the run to follow. */
export async function runWorkflow(templateId: string, caseId: number): Promise<RunStarted> {
  const response = await fetch(
    apiUrl(`/api/workflows/templates/${encodeURIComponent(templateId)}/run`),
    {
      method: "POST",
      credentials: "include",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ inputs: { case_id: caseId } }),
    },
  );
  return readJsonOrThrow<RunStarted>(response, "Run workflow");
}

/** Starts a template on the case; the run history reloads when the followed run ends. */
export function useRunWorkflow(caseId: number) {
  return useMutation({
    mutationFn: (templateId: string) => runWorkflow(templateId, caseId),
  });
}
