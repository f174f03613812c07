/** What the page tells agents about the gateway; the values come from the gateway's data file. */
export interface GatewayFacts {
  /** The transport named in client configuration snippets. */
  transport: string;
  /** The protocol identifier of the machine-readable manifest. */
  protocol: string;
  /** The gateway's tool names. */
  tools: string[];
}

export type AgentPlatform = "google" | "anthropic" | "perplexity";

export interface AgentPlatformGuide {
  id: AgentPlatform;
  name: string;
  instructions: string;
  snippet: string;
}

const json = (value: unknown) => JSON.stringify(value, null, 2);

/** The MCP server entry of a desktop client's configuration file. */
export function mcpServerEntry(endpoint: string, facts: GatewayFacts) {
  return {
    mcpServers: {
      merid_intelligence: {
        url: endpoint,
        transport: facts.transport,
        headers: { Authorization: "Bearer YOUR_MERID_API_KEY" },
        description:
          "Merid Intelligence MCP Server for legal case telemetry, multi-silo query, and document intake.",
      },
    },
  };
}

/** The agent platforms of the guide, in tab order, with their configuration snippets. */
export function agentPlatforms(endpoint: string, facts: GatewayFacts): AgentPlatformGuide[] {
  return [
    {
      id: "google",
      name: "Google Gemini",
      instructions:
        "Add Merid MCP SSE server endpoint to your Gemini Developer API settings or Vertex AI Agent Builder tools.",
      snippet: json({
        name: "Merid Intelligence",
        endpoint,
        auth_header: "Authorization: Bearer <YOUR_API_KEY>",
      }),
    },
    {
      id: "anthropic",
      name: "Anthropic Claude",
      instructions:
        "Copy the JSON snippet into your claude_desktop_config.json file under mcpServers.",
      snippet: json(mcpServerEntry(endpoint, facts)),
    },
    {
      id: "perplexity",
      name: "Perplexity AI",
      instructions:
        "Point Perplexity API Agent tools to the Merid SSE MCP endpoint URL with your Bearer API token.",
      snippet: json({ tool_type: `mcp_${facts.transport.replace(/-/g, "_")}`, url: endpoint }),
    },
  ];
}

/** The machine-readable copy of the guide embedded in the page. */
export function agentManifest(endpoint: string, documentation: string, facts: GatewayFacts) {
  return {
    title: "Merid Intelligence Agent Setup Spec",
    mcp_endpoint: endpoint,
    protocol: facts.protocol,
    supported_platforms: ["Google Gemini", "Anthropic Claude", "Perplexity AI", "OpenAI ChatGPT"],
    available_tools: facts.tools,
    documentation,
  };
}
