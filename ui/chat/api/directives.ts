import { queryOptions, useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { apiUrl } from "@/core/settings";

export interface Directive {
  id?: number | string;
  directive_type?: string | null;
  priority?: string | null;
  title?: string | null;
  description?: string | null;
}

/**
 * GET /api/admin/oralis-directives/{caseId}. A refusal or failure gives an empty list; a
 * successful body that is not a list gives null (the caller keeps what it had).
 */
export async function fetchDirectives(
  caseId: number | string,
  signal?: AbortSignal,
): Promise<Directive[] | null> {
  try {
    const response = await fetch(
      apiUrl(`/api/admin/oralis-directives/${encodeURIComponent(String(caseId))}`),
      { signal },
    );
    if (!response.ok) return [];
    const body: unknown = await response.json();
    return Array.isArray(body) ? (body as Directive[]) : null;
  } catch (error) {
    if (signal?.aborted) throw error;
    return [];
  }
}

/** The case's cross-silo directives; a body that is not a list keeps the list already held. */
export function directivesQuery(caseId: number | string) {
  const queryKey = queryKeys.directives(caseId);
  return queryOptions({
    queryKey,
    queryFn: async ({ signal, client }) =>
      (await fetchDirectives(caseId, signal)) ?? client.getQueryData<Directive[]>(queryKey) ?? [],
    retry: false,
    refetchOnWindowFocus: false,
  });
}

/** The directives, read each time `enabled` turns on for the case. */
export function useDirectives(caseId: number | string | null | undefined, enabled: boolean) {
  const id = caseId ?? "";
  return useQuery({ ...directivesQuery(id), enabled: enabled && id !== "" });
}
