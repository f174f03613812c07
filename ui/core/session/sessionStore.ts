import { useSyncExternalStore } from "react";

/** Local-storage key of the session record. */
export const SESSION_KEY = "tarsel_session";
/** Window event dispatched after every write or removal of the session record. */
export const SESSION_CHANGE_EVENT = "tarsel-session-change";

/**
 * The body of a successful sign-in. Only the two tokens are read; every other field is kept and
 * passed back untouched.
 */
export interface SessionRecord {
  access_token?: string;
  refresh_token?: string;
  [field: string]: unknown;
}

function storage(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

function notify(): void {
  if (typeof window !== "undefined") window.dispatchEvent(new Event(SESSION_CHANGE_EVENT));
}

/** The stored record; missing or unparsable text gives null (and is left in storage). */
export function readSession(): SessionRecord | null {
  let raw: string | null = null;
  try {
    raw = storage()?.getItem(SESSION_KEY) ?? null;
  } catch {
    return null;
  }
  if (raw === null) return null;
  try {
    const parsed: unknown = JSON.parse(raw);
    return parsed && typeof parsed === "object" && !Array.isArray(parsed)
      ? (parsed as SessionRecord)
      : null;
  } catch {
    return null;
  }
}

export function saveSession(record: SessionRecord): void {
  try {
    storage()?.setItem(SESSION_KEY, JSON.stringify(record));
  } finally {
    notify();
  }
}

export function clearSession(): void {
  try {
    storage()?.removeItem(SESSION_KEY);
  } finally {
    notify();
  }
}

/** True when the stored record holds an access token or a refresh token. */
export function hasSession(): boolean {
  const record = readSession();
  return Boolean(record && (record.access_token || record.refresh_token));
}

/** Calls `listener` on every session change of this window and of other windows. */
export function subscribeSession(listener: () => void): () => void {
  if (typeof window === "undefined") return () => {};
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === SESSION_KEY) listener();
  };
  window.addEventListener(SESSION_CHANGE_EVENT, listener);
  window.addEventListener("storage", onStorage);
  return () => {
    window.removeEventListener(SESSION_CHANGE_EVENT, listener);
    window.removeEventListener("storage", onStorage);
  };
}

/** The has-session flag, re-read on every session change. */
export function useHasSession(): boolean {
  return useSyncExternalStore(subscribeSession, hasSession, () => false);
}
