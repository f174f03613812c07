import type { AgentClient, AgentConnection } from "../api/agentKeys";

export const CLIENT_LABELS: Readonly<Record<AgentClient, string>> = {
  claude: "Claude / Cowork",
  codex: "Codex",
  perplexity: "Perplexity",
  generic: "Other MCP client",
};

const DEFAULT_LINES = [
  "Add a remote MCP server using the URL and custom Authorization header below.",
  "Connect, then verify that the Merid tools list loads for this organization.",
];

/** The setup text one agent client is given with a freshly issued key. */
export function setupText(client: AgentClient, connection: AgentConnection): string {
  const own = connection[client];
  const lines = Array.isArray(own) ? own : DEFAULT_LINES;
  return [
    `Merid Intelligence MCP — ${CLIENT_LABELS[client]}`,
    `Server URL: ${connection.gateway_url ?? ""}`,
    `Custom header: ${connection.auth_header ?? ""}`,
    `Scopes: ${(connection.scopes ?? []).join(", ")}`,
    "",
    ...lines,
  ].join("\n");
}

export const STARTER_PROMPT = [
  "Use the connected Merid Intelligence tools for this work.",
  "First confirm the Merid MCP connection and list the matters I am authorized to access.",
  "Keep every factual answer tied to its source document or docket record.",
  "Respect organization and matter boundaries, and ask before taking any action that changes data.",
].join(" ");

const keys = (n: number) => (n === 1 ? "key" : "keys");

/** The clean-up's explanation, button and confirmation for `n` qualifying keys. */
export function cleanupTexts(n: number) {
  const one = n === 1;
  return {
    summary: `${n} of the keys above ${one ? "was" : "were"} created automatically by a test run, not by a person, and ${one ? "has" : "have"} never been used. You can switch ${one ? "it" : "them"} off in one step.`,
    button: `Clean up ${n} unused test ${keys(n)}`,
    confirm: `Confirm — switch off ${n} unused test ${keys(n)}`,
  };
}

export function cleanupOutcome(revoked: number): string {
  return revoked === 0
    ? "No leftover test keys to switch off."
    : `Switched off ${revoked} leftover test ${keys(revoked)}.`;
}
