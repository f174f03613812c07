import { readJsonOrThrow } from "@/core/api/readJson";
import { apiUrl } from "@/core/settings";

/** Sends one JSON request to the backend and reads its answer; `label` names a failure. */
export async function sendJson<T = unknown>(
  method: "POST" | "PUT" | "PATCH" | "DELETE",
  path: string,
  label: string,
  body?: unknown,
): Promise<T> {
  const init: RequestInit = { method };
  if (body !== undefined) {
    init.headers = { "Content-Type": "application/json" };
    init.body = JSON.stringify(body);
  }
  const response = await fetch(apiUrl(path), init);
  if (response.ok && (response.status === 204 || method === "DELETE")) {
    // A removal's answer carries nothing the console reads.
    return undefined as T;
  }
  return readJsonOrThrow<T>(response, label);
}

/** GET `path` and read its answer. */
export async function getJson<T = unknown>(path: string, label: string): Promise<T> {
  return readJsonOrThrow<T>(await fetch(apiUrl(path)), label);
}

/** The record of a body that is an object, else an empty one. */
export const recordOf = (body: unknown): Record<string, unknown> =>
  body && typeof body === "object" && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
