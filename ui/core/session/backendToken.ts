import { apiUrl } from "../settings";
import { clearSession, readSession, saveSession, type SessionRecord } from "./sessionStore";
import { isTokenValid } from "./tokens";

let refreshInFlight: Promise<string | null> | null = null;

async function refreshSession(refreshToken: string): Promise<string | null> {
  try {
    const response = await fetch(apiUrl("/api/auth/refresh"), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ refresh_token: refreshToken }),
    });
    if (!response.ok) {
      clearSession();
      return null;
    }
    const body = (await response.json()) as SessionRecord;
    const merged: SessionRecord = { ...(readSession() ?? {}), ...body };
    saveSession(merged);
    return typeof merged.access_token === "string" ? merged.access_token : null;
  } catch {
    clearSession();
    return null;
  }
}

/**
 * The backend bearer token: the stored access token while valid; else the result of one shared
 * refresh (every concurrent caller awaits the same request); null when there is no session or the
 * session cannot be renewed (the record is then cleared).
 */
export async function getBackendToken(): Promise<string | null> {
  const record = readSession();
  if (!record) return null;
  if (typeof record.access_token === "string" && isTokenValid(record.access_token)) {
    return record.access_token;
  }
  if (refreshInFlight) return refreshInFlight;
  if (typeof record.refresh_token === "string" && record.refresh_token) {
    refreshInFlight = refreshSession(record.refresh_token).finally(() => {
      refreshInFlight = null;
    });
    return refreshInFlight;
  }
  clearSession();
  return null;
}
