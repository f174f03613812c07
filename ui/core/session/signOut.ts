import { signOutRemote } from "./authApi";
import { clearSession, readSession } from "./sessionStore";

/** Navigates away after sign-out; the identity provider's logout when it is configured. */
export type LeavePage = (returnTo: string) => void;

const reloadAtOrigin: LeavePage = (returnTo) => window.location.assign(returnTo);

/**
 * Ends the session: revokes the refresh token (outcome ignored), clears the record, then leaves
 * the page for its origin so every in-memory state starts afresh.
 */
export async function signOut(leave: LeavePage = reloadAtOrigin): Promise<void> {
  const refreshToken = readSession()?.refresh_token;
  if (typeof refreshToken === "string" && refreshToken) await signOutRemote(refreshToken);
  clearSession();
  leave(pageOrigin());
}

function pageOrigin(): string {
  const origin = window.location.origin;
  // Custom schemes report an opaque origin in some engines; fall back to the scheme's root.
  return origin && origin !== "null"
    ? `${origin}/`
    : `${window.location.protocol}//${window.location.host}/`;
}
