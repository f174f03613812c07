import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { listFromBody } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { getJson, recordOf, sendJson } from "./http";

/** Scopes the console asks for; the service fixes them per kind of key. */
export const USER_KEY_SCOPES = ["mcp:read", "mcp:documents"] as const;
export const OPERATOR_KEY_SCOPES = ["mcp:read", "mcp:documents", "mcp:portfolio"] as const;

/** A key as listed: never its plaintext, only the prefix that recognises it. */
export interface AgentCredential {
  id: number;
  name?: string | null;
  token_prefix?: string | null;
  scopes?: string[] | null;
  last_used_at?: string | null;
  is_active?: boolean | null;
  /** Switched off by the unused-test clean-up, so it may be turned back on. */
  can_restore?: boolean | null;
}

export const AGENT_CLIENTS = ["claude", "codex", "perplexity", "generic"] as const;
export type AgentClient = (typeof AGENT_CLIENTS)[number];

export interface AgentConnection {
  gateway_url?: string | null;
  auth_header?: string | null;
  scopes?: string[] | null;
  claude?: string[] | null;
  codex?: string[] | null;
  perplexity?: string[] | null;
  generic?: string[] | null;
}

/** The answer to an issue: the one and only time the plaintext key is sent. */
export interface IssuedKey {
  token: string;
  credential: AgentCredential;
  connection: AgentConnection;
}

const credentialsOf = (body: unknown) =>
  listFromBody<AgentCredential>(Array.isArray(body) ? {} : body, "credentials");

function issuedOf(body: unknown): IssuedKey {
  const raw = recordOf(body);
  return {
    token: typeof raw.token === "string" ? raw.token : "",
    credential: recordOf(raw.credential) as unknown as AgentCredential,
    connection: recordOf(raw.connection) as AgentConnection,
  };
}

export async function listUserKeys(user: { id: number | string }): Promise<AgentCredential[]> {
  return credentialsOf(
    await getJson(`/api/admin/mcp/users/${user.id}/credentials`, "User API keys"),
  );
}

export async function issueUserKey(
  user: { id: number | string },
  label: string,
): Promise<IssuedKey> {
  return issuedOf(
    await sendJson("POST", `/api/admin/mcp/users/${user.id}/credentials`, "Issue user key", {
      name: label,
      scopes: USER_KEY_SCOPES,
    }),
  );
}

export async function listOperatorKeys(): Promise<AgentCredential[]> {
  return credentialsOf(await getJson("/api/admin/mcp/operator-credentials", "Operator keys"));
}

export async function issueOperatorKey(label: string): Promise<IssuedKey> {
  return issuedOf(
    await sendJson("POST", "/api/admin/mcp/operator-credentials", "Issue operator key", {
      name: label,
      scopes: OPERATOR_KEY_SCOPES,
    }),
  );
}

/** Stops the key at the gateway; the answer holds the fields to merge into its row. */
export async function revokeKey(key: { id: number }): Promise<Partial<AgentCredential>> {
  return recordOf(
    await sendJson("POST", `/api/admin/mcp/credentials/${key.id}/revoke`, "Revoke key"),
  );
}

/** Turns a key the clean-up switched off back on; the answer merges into its row. */
export async function restoreKey(key: { id: number }): Promise<Partial<AgentCredential>> {
  return recordOf(
    await sendJson("POST", `/api/admin/mcp/credentials/${key.id}/restore`, "Restore key"),
  );
}

/** Deletes a revoked key; its usage history stays. */
export async function deleteKey(key: { id: number }): Promise<void> {
  await sendJson("DELETE", `/api/admin/mcp/credentials/${key.id}`, "Delete key");
}

export function userKeysQuery(userId: number | string | null) {
  return queryOptions({
    queryKey: queryKeys.userAgentKeys(userId ?? 0),
    queryFn: () => listUserKeys({ id: userId ?? 0 }),
    enabled: userId !== null,
  });
}

export const useUserKeys = (userId: number | string | null) => useQuery(userKeysQuery(userId));

export function operatorKeysQuery() {
  return queryOptions({ queryKey: queryKeys.operatorAgentKeys(), queryFn: listOperatorKeys });
}

export const useOperatorKeys = () => useQuery(operatorKeysQuery());

/** Where a table's keys live in the cache: one user's list, or the operator keys. */
export type KeyListKey = ReturnType<
  typeof queryKeys.userAgentKeys | typeof queryKeys.operatorAgentKeys
>;

const mergeInto = (
  list: AgentCredential[] | undefined,
  id: number,
  fields: Partial<AgentCredential>,
) => list?.map((key) => (key.id === id ? { ...key, ...fields, id } : key));

/** Issues a key and appends it to its list; the plaintext goes back to the caller only. */
export function useIssueKey(listKey: KeyListKey, issue: (label: string) => Promise<IssuedKey>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: issue,
    // The answer carries the plaintext: once the form lets go of it, the cache drops it at once.
    gcTime: 0,
    onSuccess: ({ credential }) => {
      if (typeof credential.id !== "number") {
        void client.invalidateQueries({ queryKey: listKey });
        return;
      }
      client.setQueryData<AgentCredential[]>(listKey, (list) =>
        list ? [...list.filter((k) => k.id !== credential.id), credential] : [credential],
      );
    },
  });
}

/** Revokes or turns back on a key and merges the answer into its row. */
export function useKeyStateChange(
  listKey: KeyListKey,
  change: (key: AgentCredential) => Promise<Partial<AgentCredential>>,
) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: change,
    onSuccess: (fields, key) => {
      client.setQueryData<AgentCredential[]>(listKey, (list) => mergeInto(list, key.id, fields));
      void client.invalidateQueries({ queryKey: queryKeys.unusedTestKeys() });
    },
  });
}

export function useDeleteKey(listKey: KeyListKey) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (key: AgentCredential) => deleteKey(key),
    onSuccess: (_answer, key) => {
      client.setQueryData<AgentCredential[]>(listKey, (list) =>
        list?.filter((k) => k.id !== key.id),
      );
      void client.invalidateQueries({ queryKey: queryKeys.unusedTestKeys() });
    },
  });
}
