import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/core/queryKeys";
import { getJson, recordOf, sendJson } from "./http";

export type ModelProvider = "anthropic" | "openai" | "gemini" | "xai";

/** Whose key chat uses for a provider: the user's own, the server's default, or none. */
export type KeySource = "user" | "env" | "none";

export interface ProviderKeyStatus {
  configured: boolean;
  source: KeySource;
}

export type ModelKeyStatus = Record<ModelProvider, ProviderKeyStatus>;

export interface ModelProviderInfo {
  id: ModelProvider;
  label: string;
  description: string;
  placeholder: string;
}

/** The chat-model providers in display order. */
export const MODEL_PROVIDERS: readonly ModelProviderInfo[] = [
  {
    id: "anthropic",
    label: "Anthropic",
    description: "Used by Claude-routed chat answers and fallback responses.",
    placeholder: "sk-ant-…",
  },
  {
    id: "openai",
    label: "OpenAI",
    description: "Used by GPT-routed chat answers.",
    placeholder: "sk-…",
  },
  {
    id: "gemini",
    label: "Google Gemini",
    description: "Used by long-context chat routing.",
    placeholder: "AIza…",
  },
  {
    id: "xai",
    label: "xAI",
    description: "Used by adversarial chat routing.",
    placeholder: "xai-…",
  },
];

/** A status body read provider by provider; anything unreadable counts as not configured. */
export function modelKeyStatusOf(body: unknown): ModelKeyStatus {
  const raw = recordOf(body);
  const status = {} as ModelKeyStatus;
  for (const { id } of MODEL_PROVIDERS) {
    const entry = recordOf(raw[id]);
    const source = entry.source === "user" || entry.source === "env" ? entry.source : "none";
    status[id] = { configured: entry.configured === true, source };
  }
  return status;
}

/** GET /api/settings/api-keys. */
export async function fetchModelKeyStatus(): Promise<ModelKeyStatus> {
  return modelKeyStatusOf(await getJson("/api/settings/api-keys", "Settings"));
}

/** PUT /api/settings/api-keys/{provider} with the key, or null to remove the user's own. */
export async function saveModelKey(
  provider: ModelProvider,
  apiKey: string | null,
): Promise<ModelKeyStatus> {
  const path = `/api/settings/api-keys/${encodeURIComponent(provider)}`;
  return modelKeyStatusOf(await sendJson("PUT", path, "Settings save", { api_key: apiKey }));
}

/** Read when the section opens; nothing is retried on its own. */
export function modelKeyStatusQuery() {
  return queryOptions({
    queryKey: queryKeys.modelKeyStatus(),
    queryFn: fetchModelKeyStatus,
    retry: false,
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
  });
}

export const useModelKeyStatus = () => useQuery(modelKeyStatusQuery());

/** Saves or removes a key; the answer replaces the status of every provider. */
export function useSaveModelKey() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ provider, apiKey }: { provider: ModelProvider; apiKey: string | null }) =>
      saveModelKey(provider, apiKey),
    onSuccess: (status) => client.setQueryData(queryKeys.modelKeyStatus(), status),
  });
}
