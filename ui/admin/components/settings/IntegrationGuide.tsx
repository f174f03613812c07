import { useEffect, useState } from "react";
import { mcpEndpointUrl, settings } from "@/core/settings";
import { GATEWAY_FACTS } from "@/admin/utils/gatewayFacts";
import {
  agentManifest,
  agentPlatforms,
  type AgentPlatform,
  type GatewayFacts,
} from "@/admin/utils/agentGuide";
import { BUTTON, Section } from "../console/Section";

const NOTES: readonly [title: string, text: string][] = [
  [
    "Model Context Protocol (MCP)",
    "Exposes structured legal silos (`docket`, `medical`, `brevholt`, `coverage`) directly to client AI agents.",
  ],
  [
    "Zero-Retention Security",
    "All agent connections run over TLS 1.3 with Bearer token authentication and zero client data retention.",
  ],
  [
    "Full Navigability",
    "Machine-readable JSON schema enables automated agent setup, tool discovery, and case context retrieval.",
  ],
];

/** How long "Copied to Clipboard" shows after a copy. */
const COPIED_MS = 2000;

/** Set-up instructions for outside agents, with the same facts embedded as JSON for machines. */
export function IntegrationGuide({
  endpoint = mcpEndpointUrl(),
  documentation = settings.mcpDocsUrl,
  facts = GATEWAY_FACTS,
}: {
  endpoint?: string;
  documentation?: string;
  facts?: GatewayFacts;
}) {
  const platforms = agentPlatforms(endpoint, facts);
  const [chosen, setChosen] = useState<AgentPlatform>("anthropic");
  const [copied, setCopied] = useState(false);
  const platform = platforms.find((p) => p.id === chosen) ?? platforms[0];

  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), COPIED_MS);
    return () => window.clearTimeout(timer);
  }, [copied]);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(platform.snippet);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  };

  return (
    <Section
      title="Agent Instructions & MCP Integration Guide"
      aside={
        <span className="rounded-full bg-accent-soft px-2 py-0.5 text-xs font-medium text-ink-800">
          Machine Readable
        </span>
      }
    >
      <p className="text-sm text-ink-700">
        Configure external AI agents (Google Gemini, Perplexity, Anthropic Claude) to connect to
        Merid Intelligence.
      </p>
      <ul className="grid gap-3 sm:grid-cols-3">
        {NOTES.map(([title, text]) => (
          <li key={title} className="rounded-lg bg-bg px-3 py-2">
            <p className="text-sm font-semibold text-ink-900">{title}</p>
            <p className="text-xs text-ink-600">{text}</p>
          </li>
        ))}
      </ul>
      <div role="tablist" aria-label="Agent platform" className="flex flex-wrap gap-1.5">
        {platforms.map((p) => (
          <button
            key={p.id}
            type="button"
            role="tab"
            aria-selected={p.id === platform.id}
            onClick={() => {
              setChosen(p.id);
              setCopied(false);
            }}
            className={`rounded-full border px-3 py-1 text-sm font-medium ${
              p.id === platform.id
                ? "border-ink-900 bg-ink-900 text-ink-fill-foreground"
                : "border-paper-border-strong text-ink-800 hover:bg-bg-hover"
            }`}
          >
            {p.name}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={platform.name} className="flex flex-col gap-2">
        <p className="text-sm text-ink-700">{platform.instructions}</p>
        <pre className="overflow-x-auto rounded-md bg-bg p-3 font-mono text-xs text-ink-900">
          {platform.snippet}
        </pre>
        <div>
          <button type="button" className={BUTTON} onClick={() => void copy()}>
            {copied ? "Copied to Clipboard" : "Copy Config"}
          </button>
        </div>
      </div>
      <script type="application/json" id="merid-agent-instructions-manifest">
        {JSON.stringify(agentManifest(endpoint, documentation, facts))}
      </script>
    </Section>
  );
}
