import { apiBaseUrl } from "../settings";
import { getBearerToken } from "./bearer";

const UNAUTHENTICATED_PATHS = ["/api/auth/login", "/api/auth/refresh"];

/**
 * Whether an address is a backend `/api/` call that carries the bearer token: relative "/api/…",
 * or "/api/…" under the API base URL or the page's origin; sign-in and refresh never do.
 */
export function isBackendApiUrl(
  url: string,
  base: string = apiBaseUrl(),
  origin: string | undefined = typeof window === "undefined" ? undefined : window.location.origin,
): boolean {
  if (UNAUTHENTICATED_PATHS.some((path) => url.includes(path))) return false;
  if (url.startsWith("/api/")) return true;
  if (base && url.startsWith(`${base}/api/`)) return true;
  if (origin && origin !== "null" && url.startsWith(`${origin}/api/`)) return true;
  return false;
}

function addressOf(input: RequestInfo | URL): string {
  if (typeof input === "string") return input;
  if (input instanceof URL) return input.href;
  return input.url;
}

let installed = false;

/**
 * Replaces the page's fetch with one that adds "Authorization: Bearer <token>" to backend calls.
 * Installs once; later calls do nothing.
 */
export function installAuthFetch(): void {
  if (installed || typeof window === "undefined" || typeof window.fetch !== "function") return;
  installed = true;
  const original = window.fetch.bind(window);
  window.fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    if (!isBackendApiUrl(addressOf(input))) return original(input, init);
    const token = await getBearerToken();
    if (!token) return original(input, init);
    const isRequest = typeof Request !== "undefined" && input instanceof Request;
    const headers = new Headers(init?.headers ?? (isRequest ? input.headers : undefined));
    headers.set("Authorization", `Bearer ${token}`);
    if (isRequest && !init) return original(new Request(input, { headers }));
    return original(input, { ...init, headers });
  };
}

/** Request interceptor for HTTP-client instances: sets `Authorization` when a token exists. */
export async function attachBearer<C extends { headers?: unknown }>(config: C): Promise<C> {
  const token = await getBearerToken();
  if (!token) return config;
  const headers = config.headers;
  if (headers && typeof (headers as { set?: unknown }).set === "function") {
    (headers as { set: (name: string, value: string) => void }).set(
      "Authorization",
      `Bearer ${token}`,
    );
    return config;
  }
  return {
    ...config,
    headers: {
      ...(headers as Record<string, string> | undefined),
      Authorization: `Bearer ${token}`,
    },
  };
}
