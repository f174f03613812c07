import { queryOptions, useMutation, useQuery } from "@tanstack/react-query";
import { ApiError } from "../api/ApiError";
import { readJsonOrThrow } from "../api/readJson";
import { queryKeys } from "../queryKeys";
import { apiUrl } from "../settings";
import type { SessionRecord } from "./sessionStore";

const JSON_HEADERS = { "Content-Type": "application/json" };

function post(path: string, body: unknown): Promise<Response> {
  return fetch(apiUrl(path), { method: "POST", headers: JSON_HEADERS, body: JSON.stringify(body) });
}

/** POST /api/auth/login: the new session record. */
export async function signIn(email: string, password: string): Promise<SessionRecord> {
  const response = await post("/api/auth/login", { email, password });
  return readJsonOrThrow<SessionRecord>(
    response,
    "Sign in",
    "Sign-in failed. Check your email and password.",
  );
}

/** POST /api/auth/logout: result and errors are ignored. */
export async function signOutRemote(refreshToken: string): Promise<void> {
  try {
    await post("/api/auth/logout", { refresh_token: refreshToken });
  } catch {
    // a failed logout still ends the local session
  }
}

/** POST /api/auth/password/forgot: the confirmation `message` to show. */
export async function requestPasswordReset(email: string): Promise<string> {
  let response: Response;
  try {
    response = await post("/api/auth/password/forgot", { email });
  } catch {
    throw new ApiError("Password reset is temporarily unavailable.", 0);
  }
  if (!response.ok)
    throw new ApiError("Password reset is temporarily unavailable.", response.status);
  const body = (await response.json().catch(() => ({}))) as { message?: unknown };
  return typeof body.message === "string" ? body.message : "";
}

export interface SetupLink {
  purpose: string;
  email: string;
}

/** GET /api/auth/password/setup/verify: what the set-up link is for. */
export async function verifySetupLink(token: string): Promise<SetupLink> {
  const response = await fetch(
    apiUrl(`/api/auth/password/setup/verify?token=${encodeURIComponent(token)}`),
  );
  return readJsonOrThrow<SetupLink>(
    response,
    "Setup link",
    "This setup link is invalid or has expired.",
  );
}

/** What a set-up link is for, checked once per token; a refused link is final. */
export function setupLinkQuery(token: string) {
  return queryOptions({
    queryKey: queryKeys.setupLink(token),
    queryFn: () => verifySetupLink(token),
    enabled: token !== "",
    staleTime: Infinity,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function useSetupLink(token: string) {
  return useQuery(setupLinkQuery(token));
}

/** POST /api/auth/password/setup; `color` is sent only when one was picked. */
export async function setPassword(token: string, password: string, color?: string | null) {
  const body: Record<string, string> = { token, password };
  if (color) body.color = color;
  const response = await post("/api/auth/password/setup", body);
  await readJsonOrThrow(response, "Set password", "Could not set your password.").catch(
    (error: unknown) => {
      // A 2xx without a JSON body is still a success; the body is not read.
      if (error instanceof ApiError) throw error;
    },
  );
}

/** Sets the password of a set-up link (the link is then closed). */
export function useSetPassword() {
  return useMutation({
    mutationFn: ({
      token,
      password,
      color,
    }: {
      token: string;
      password: string;
      color?: string | null;
    }) => setPassword(token, password, color),
  });
}

/** PUT /api/auth/me/color with a palette slug or null. */
export async function setMyColor(color: string | null): Promise<unknown> {
  const response = await fetch(apiUrl("/api/auth/me/color"), {
    method: "PUT",
    headers: JSON_HEADERS,
    body: JSON.stringify({ color }),
  });
  return readJsonOrThrow(response, "Color", "Could not save your color.");
}
