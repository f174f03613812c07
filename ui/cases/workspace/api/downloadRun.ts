import { useMutation } from "@tanstack/react-query";
import { readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";
import { runFileName } from "../utils/workflows";

/**
 * GET /api/workflows/runs/{run_id}/download, saved under the name the Content-Disposition header
 * gives, else "<title>_Run_<run_id>.docx". Resolves with the name used.
 */
export async function downloadRun(runId: string, title = "Draft"): Promise<string> {
  const response = await fetch(
    apiUrl(`/api/workflows/runs/${encodeURIComponent(runId)}/download`),
    { credentials: "include" },
  );
  if (!response.ok) await readJsonOrThrow(response, "Download");
  const name = runFileName(response.headers.get("Content-Disposition"), title, runId);
  const url = URL.createObjectURL(await response.blob());
  try {
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.rel = "noopener";
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    // The click starts the save synchronously; the address is not needed after it.
    setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return name;
}

export function useDownloadRun() {
  return useMutation({
    mutationFn: ({ runId, title }: { runId: string; title: string }) => downloadRun(runId, title),
  });
}
