import { onlineManager, queryOptions, useQuery } from "@tanstack/react-query";
import { readJsonOrThrow } from "../api/readJson";
import { useUnavailableOffline } from "../frame/offline";
import { queryKeys } from "../queryKeys";
import { apiUrl } from "../settings";
import { clearSession, readSession } from "./sessionStore";
import type { Role } from "../roles";

/** The signed-in user as the backend describes them (GET /api/auth/me). */
export interface MeRecord {
  id: string;
  role: Role | null;
  full_name: string | null;
  email: string | null;
  color: string | null;
  org_id: string | number | null;
  google_login: boolean;
  password_login: boolean;
}

const ROLES: readonly string[] = ["admin", "attorney", "cfo", "viewer"];

function normalise(body: unknown): MeRecord {
  const raw = (body && typeof body === "object" ? body : {}) as Record<string, unknown>;
  const str = (v: unknown) => (typeof v === "string" ? v : null);
  return {
    id: raw.id === undefined || raw.id === null ? "" : String(raw.id),
    role: typeof raw.role === "string" && ROLES.includes(raw.role) ? (raw.role as Role) : null,
    full_name: str(raw.full_name),
    email: str(raw.email),
    color: str(raw.color),
    org_id: typeof raw.org_id === "string" || typeof raw.org_id === "number" ? raw.org_id : null,
    google_login: raw.google_login === true,
    password_login: raw.password_login === true,
  };
}

export async function fetchMe(): Promise<MeRecord> {
  const response = await fetch(apiUrl("/api/auth/me"));
  // The service no longer accepts the stored backend session (its store was reset, or the
  // account removed): end it, so the sign-in page replaces an application that cannot load.
  if (response.status === 401 && readSession()) clearSession();
  return normalise(await readJsonOrThrow(response, "Auth me"));
}

let shared: Promise<MeRecord> | null = null;
let settled: MeRecord | null = null;

/** The me record, shared by every caller; a failed request is forgotten so the next one retries. */
export function loadMe(): Promise<MeRecord> {
  if (!shared) {
    const request = fetchMe();
    shared = request;
    request.then(
      (me) => {
        if (shared === request) settled = me;
      },
      (error: unknown) => {
        if (shared === request) shared = null;
        // A page opened without a connection (from the offline precache): the request never
        // reached the service and the browser says it is offline, so the query cache pauses
        // until the browser reports the connection back. The browser's word alone is not
        // enough: the desktop window reports offline while it reaches its own service.
        if (error instanceof TypeError && typeof navigator !== "undefined" && !navigator.onLine) {
          onlineManager.setOnline(false);
        }
      },
    );
  }
  return shared;
}

/** Forgets the settled me record; views already mounted keep what they hold. */
export function resetMe(): void {
  shared = null;
  settled = null;
}

export interface MeState {
  me: MeRecord | null;
  isLoading: boolean;
  error: Error | null;
  /** No account record could be read because the device is offline. */
  offline: boolean;
}

/**
 * The me record for every view: read once and shared (a settled record shows at once); after a
 * failure, the next view to mount asks again.
 */
export function meQuery() {
  return queryOptions({
    queryKey: queryKeys.me(),
    queryFn: loadMe,
    initialData: () => settled ?? undefined,
    staleTime: Infinity,
    retry: false,
    refetchOnWindowFocus: false,
    // Read again on reconnecting only when the record never arrived (the page opened offline).
    refetchOnReconnect: (query) => query.state.data === undefined,
  });
}

export function useMe(): MeState {
  const { data, isPending, error, fetchStatus } = useQuery(meQuery());
  const offline = useUnavailableOffline({ data, fetchStatus });
  return { me: data ?? null, isLoading: isPending && !offline, error, offline };
}
