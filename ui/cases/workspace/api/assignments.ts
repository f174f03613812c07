import { readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";
import type { Assignment } from "../utils/counsel";

/** Decoded body of a success (none for 204), else an `ApiError` under `label`. */
async function answer<T>(response: Response, label: string): Promise<T | undefined> {
  if (response.status === 204) return undefined;
  return readJsonOrThrow<T>(response, label);
}

/** GET /api/cases/{id}/assignments. */
export async function listAssignments(caseId: number | string): Promise<Assignment[]> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/assignments`), {
    credentials: "include",
  });
  const body = await answer<unknown>(response, "Assignments");
  return Array.isArray(body) ? (body as Assignment[]) : [];
}

/** POST /api/cases/{id}/assignments. */
export async function addAssignment(
  caseId: number | string,
  userId: string | number,
  role: string,
): Promise<unknown> {
  const response = await fetch(apiUrl(`/api/cases/${caseId}/assignments`), {
    method: "POST",
    credentials: "include",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ user_id: userId, role }),
  });
  return answer(response, "Assignment save");
}

/** DELETE /api/cases/{id}/assignments/{user_id}. */
export async function removeAssignment(
  caseId: number | string,
  userId: string | number,
): Promise<unknown> {
  const response = await fetch(
    apiUrl(`/api/cases/${caseId}/assignments/${encodeURIComponent(String(userId))}`),
    { method: "DELETE", credentials: "include" },
  );
  return answer(response, "Assignment removal");
}
