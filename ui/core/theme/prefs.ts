import { ApiError } from "../api/ApiError";
import { apiUrl } from "../settings";

/** The user's server-side preferences; writers keep keys they do not own. */
export type Prefs = Record<string, unknown>;

/** GET /api/me/prefs (with credentials); a body that is not a JSON object counts as empty. */
export async function readPrefs(): Promise<Prefs> {
  const response = await fetch(apiUrl("/api/me/prefs"), { credentials: "include" });
  if (!response.ok) throw new ApiError(`Prefs error: ${response.status}`, response.status);
  const body: unknown = await response.json().catch(() => null);
  return body && typeof body === "object" && !Array.isArray(body) ? (body as Prefs) : {};
}

/** PUT /api/me/prefs with the whole object; true on 2xx, false otherwise. Never rejects. */
export async function writePrefs(prefs: Prefs): Promise<boolean> {
  try {
    const response = await fetch(apiUrl("/api/me/prefs"), {
      method: "PUT",
      credentials: "include",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(prefs),
    });
    return response.ok;
  } catch {
    return false;
  }
}
