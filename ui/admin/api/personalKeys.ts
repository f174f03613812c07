import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { listFromBody } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { getJson, recordOf, sendJson } from "./http";

/** One of the signed-in user's own agent keys, as listed. */
export interface PersonalKey {
  id: string | number;
  name: string;
  token_prefix: string;
  scopes: string[];
  is_active: boolean;
}

/** The answer to issuing a key: the plaintext `token` exists only here. */
export interface IssuedPersonalKey {
  token: string;
  credential: PersonalKey;
  /** Per-client set-up lines; `codex` is the one the settings page offers to copy. */
  connection: { codex?: string[] } & Record<string, unknown>;
}

/** The label a personal key is issued with: the trimmed text, else the default. */
export const DEFAULT_PERSONAL_KEY_LABEL = "My local agent";
export const personalKeyLabel = (text: string) => text.trim() || DEFAULT_PERSONAL_KEY_LABEL;

function keyOf(raw: unknown): PersonalKey {
  const r = recordOf(raw);
  return {
    id: typeof r.id === "number" || typeof r.id === "string" ? r.id : "",
    name: typeof r.name === "string" ? r.name : "",
    token_prefix: typeof r.token_prefix === "string" ? r.token_prefix : "",
    scopes: Array.isArray(r.scopes) ? r.scopes.filter((s) => typeof s === "string") : [],
    is_active: r.is_active === true,
  };
}

/** GET /api/portal/credentials: the caller's keys (empty when the answer holds no list). */
export async function listPersonalKeys(): Promise<PersonalKey[]> {
  const body = await getJson("/api/portal/credentials", "Agent keys");
  return listFromBody<unknown>(body, "credentials").map(keyOf);
}

/** POST /api/portal/credentials with the key's label. */
export async function issuePersonalKey(label: string): Promise<IssuedPersonalKey> {
  const body = recordOf(
    await sendJson("POST", "/api/portal/credentials", "Issue agent key", { label }),
  );
  const connection = recordOf(body.connection);
  const codex = Array.isArray(connection.codex)
    ? connection.codex.filter((line): line is string => typeof line === "string")
    : undefined;
  return {
    token: typeof body.token === "string" ? body.token : "",
    credential: keyOf(body.credential),
    connection: { ...connection, codex },
  };
}

/** POST /api/portal/credentials/{id}/revoke: the fields to merge into the key's record. */
export async function revokePersonalKey(key: PersonalKey): Promise<Partial<PersonalKey>> {
  const path = `/api/portal/credentials/${encodeURIComponent(String(key.id))}/revoke`;
  return recordOf(await sendJson("POST", path, "Revoke agent key")) as Partial<PersonalKey>;
}

/** The list is read when the section opens; a failure stays until the page is opened again. */
export function personalKeysQuery() {
  return queryOptions({
    queryKey: queryKeys.personalAgentKeys(),
    queryFn: listPersonalKeys,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
}

export const usePersonalKeys = () => useQuery(personalKeysQuery());

/**
 * Issues a key and appends its record (never the token) to the cached list. The caller shows the
 * token once and then calls `reset()`, which drops the only copy.
 */
export function useIssuePersonalKey() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (label: string) => issuePersonalKey(label),
    // The answer holds the plaintext: once its panel resets the mutation, nothing keeps it.
    gcTime: 0,
    onSuccess: (issued) => {
      client.setQueryData<PersonalKey[]>(queryKeys.personalAgentKeys(), (keys = []) => [
        ...keys,
        issued.credential,
      ]);
    },
  });
}

/** Revokes a key and merges the answer into its row. */
export function useRevokePersonalKey() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (key: PersonalKey) => revokePersonalKey(key),
    onSuccess: (fields, key) => {
      client.setQueryData<PersonalKey[]>(queryKeys.personalAgentKeys(), (keys = []) =>
        keys.map((row) => (row.id === key.id ? { ...row, ...fields, id: row.id } : row)),
      );
    },
  });
}
