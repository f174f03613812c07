import { ApiError } from "./ApiError";

async function readBodyOrEmpty(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return {};
  }
}

/** The `detail` text of an error body, when it carries a non-empty one. */
export function detailOf(body: unknown): string | undefined {
  if (body && typeof body === "object" && !Array.isArray(body)) {
    const detail = (body as { detail?: unknown }).detail;
    if (typeof detail === "string" && detail.trim() !== "") return detail;
  }
  return undefined;
}

/**
 * Decoded body of a 2xx response; otherwise throws an `ApiError` whose message is the body's
 * `detail`, else `fallback` when given, else "<label> error: <status>".
 */
export async function readJsonOrThrow<T = unknown>(
  response: Response,
  label: string,
  fallback?: string,
): Promise<T> {
  if (response.ok) return (await response.json()) as T;
  const body = await readBodyOrEmpty(response);
  const message = detailOf(body) ?? fallback ?? `${label} error: ${response.status}`;
  throw new ApiError(message, response.status);
}

/**
 * A list endpoint's items: the body itself when it is an array, else the array under `key`;
 * anything else is an empty list.
 */
export function listFromBody<T>(body: unknown, key: string): T[] {
  if (Array.isArray(body)) return body as T[];
  if (body && typeof body === "object") {
    const inner = (body as Record<string, unknown>)[key];
    if (Array.isArray(inner)) return inner as T[];
  }
  return [];
}

/** As `readJsonOrThrow`, except that a 204 answer has no body and gives `undefined`. */
export async function readOptionalJsonOrThrow<T = unknown>(
  response: Response,
  label: string,
): Promise<T | undefined> {
  if (response.status === 204) return undefined;
  return readJsonOrThrow<T>(response, label);
}
