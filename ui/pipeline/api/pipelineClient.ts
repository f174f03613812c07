import { attachBearer } from "@/core/session/authFetch";
import { apiUrl } from "@/core/settings";

/** Every document request of the pipeline surface gives up after this long. */
export const PIPELINE_CLIENT_TIMEOUT_MS = 15_000;

/**
 * One request of the pipeline's document client: `path` (beginning "/api/") under the API base
 * URL, the bearer token attached, aborted after 15 s or when `init.signal` aborts.
 */
export async function pipelineFetch(path: string, init: RequestInit = {}): Promise<Response> {
  const timeout = AbortSignal.timeout(PIPELINE_CLIENT_TIMEOUT_MS);
  const signal = init.signal ? AbortSignal.any([init.signal, timeout]) : timeout;
  const { headers } = await attachBearer({ headers: new Headers(init.headers) });
  return fetch(apiUrl(path), { ...init, headers, signal });
}
