import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import type { AgentCredential } from "./agentKeys";
import { getJson, recordOf, sendJson } from "./http";

export interface UnusedTestKeysPreview {
  qualifying_count: number;
  credentials: AgentCredential[];
  skipped: { already_revoked: number; in_use: number };
}

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** Keys a test run left behind: never used, tied to no firm, labelled like test keys. */
export async function previewUnusedTestKeys(): Promise<UnusedTestKeysPreview> {
  const body = recordOf(
    await getJson("/api/admin/mcp/credentials/unused-test/preview", "Unused test keys"),
  );
  const skipped = recordOf(body.skipped);
  return {
    qualifying_count: count(body.qualifying_count),
    credentials: Array.isArray(body.credentials) ? (body.credentials as AgentCredential[]) : [],
    skipped: { already_revoked: count(skipped.already_revoked), in_use: count(skipped.in_use) },
  };
}

/** Switches every qualifying key off; they can be turned back on one by one. */
export async function revokeUnusedTestKeys(): Promise<{ revoked_count: number }> {
  const body = recordOf(
    await sendJson("POST", "/api/admin/mcp/credentials/unused-test/revoke", "Clean up test keys"),
  );
  return { revoked_count: count(body.revoked_count) };
}

export function unusedTestKeysQuery() {
  return queryOptions({ queryKey: queryKeys.unusedTestKeys(), queryFn: previewUnusedTestKeys });
}

export const useUnusedTestKeys = () => useQuery(unusedTestKeysQuery());

export function useRevokeUnusedTestKeys() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: revokeUnusedTestKeys,
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: queryKeys.unusedTestKeys() });
      void client.invalidateQueries({ queryKey: queryKeys.adminAgentKeys() });
    },
  });
}
