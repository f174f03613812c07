import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import gateway from "@data/agent-gateway.json";
import { IntegrationGuide } from "./IntegrationGuide";

const ENDPOINT = "https://merid.example/mcp";
const DOCS = "https://docs.merid.example/agents";

afterEach(() => vi.restoreAllMocks());

function renderGuide() {
  render(<IntegrationGuide endpoint={ENDPOINT} documentation={DOCS} />);
  return within(screen.getByRole("tabpanel"));
}

const snippet = (panel: ReturnType<typeof renderGuide>) =>
  JSON.parse(panel.getByText(/^\{/).textContent ?? "") as Record<string, unknown>;

describe("IntegrationGuide", () => {
  it("embeds a manifest whose gateway facts are the gateway's own", () => {
    renderGuide();
    const element = document.getElementById("merid-agent-instructions-manifest");
    expect(element).toHaveAttribute("type", "application/json");
    expect(JSON.parse(element?.textContent ?? "")).toEqual({
      title: "Merid Intelligence Agent Setup Spec",
      mcp_endpoint: ENDPOINT,
      protocol: gateway.protocol,
      supported_platforms: ["Google Gemini", "Anthropic Claude", "Perplexity AI", "OpenAI ChatGPT"],
      available_tools: gateway.available_tools.map((tool) => tool.name),
      documentation: DOCS,
    });
  });

  it("opens on Claude with the server entry and switches platforms", async () => {
    const panel = renderGuide();
    expect(screen.getByRole("tab", { name: "Anthropic Claude" })).toHaveAttribute(
      "aria-selected",
      "true",
    );
    expect(
      panel.getByText(
        "Copy the JSON snippet into your claude_desktop_config.json file under mcpServers.",
      ),
    ).toBeInTheDocument();
    expect(snippet(panel)).toEqual({
      mcpServers: {
        merid_intelligence: {
          url: ENDPOINT,
          transport: gateway.transport,
          headers: { Authorization: "Bearer YOUR_MERID_API_KEY" },
          description:
            "Merid Intelligence MCP Server for legal case telemetry, multi-silo query, and document intake.",
        },
      },
    });
    expect(panel.getByText(/^\{/).textContent).toContain('\n  "mcpServers": {');

    await userEvent.click(screen.getByRole("tab", { name: "Google Gemini" }));
    const google = within(screen.getByRole("tabpanel"));
    expect(snippet(google)).toEqual({
      name: "Merid Intelligence",
      endpoint: ENDPOINT,
      auth_header: "Authorization: Bearer <YOUR_API_KEY>",
    });
    await userEvent.click(screen.getByRole("tab", { name: "Perplexity AI" }));
    expect(snippet(within(screen.getByRole("tabpanel")))).toMatchObject({ url: ENDPOINT });
  });

  it("copies the chosen snippet and says so for two seconds", async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const panel = renderGuide();
    await userEvent.click(panel.getByRole("button", { name: "Copy Config" }));
    expect(writeText).toHaveBeenCalledWith(panel.getByText(/^\{/).textContent);
    expect(panel.getByRole("button", { name: "Copied to Clipboard" })).toBeInTheDocument();
    await waitFor(() => expect(panel.getByRole("button", { name: "Copy Config" })).toBeVisible(), {
      timeout: 3000,
    });
  });
});
