import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { delay, http, HttpResponse } from "msw";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import type { AgentCredential } from "../api/agentKeys";
import { OperatorKeysSection, UserKeysSection, type KeyTarget } from "./console/KeySections";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const TOKEN = "mrd_3q2v9Zk1XwYbT0pLmN8sR4uV6yA1cE5gH7jK9mP2rS4t";

const key = (id: number, extra: Partial<AgentCredential> = {}): AgentCredential => ({
  id,
  name: `Key ${id}`,
  token_prefix: `mrd_k${id}aaaaaa`,
  scopes: ["mcp:read", "mcp:documents"],
  last_used_at: null,
  is_active: true,
  ...extra,
});

interface KeysOptions {
  operator?: AgentCredential[];
  byUser?: Record<string, { keys: AgentCredential[]; wait?: number }>;
  preview?: object;
  cleanup?: object;
  connection?: object;
}

function keysBackend({
  operator = [],
  byUser = {},
  preview = { qualifying_count: 0 },
  cleanup = { revoked_count: 0 },
  connection = {},
}: KeysOptions = {}) {
  const sent: { method: string; path: string; body: unknown }[] = [];
  const reads: string[] = [];
  const record = async (request: Request) => {
    const text = await request.text();
    sent.push({
      method: request.method,
      path: new URL(request.url).pathname.replace("/api/admin/mcp/", ""),
      body: text ? JSON.parse(text) : null,
    });
  };
  let previewNow = preview;
  server.use(
    http.get("*/api/admin/mcp/operator-credentials", () => {
      reads.push("operator");
      return HttpResponse.json({ credentials: operator });
    }),
    http.get("*/api/admin/mcp/users/:id/credentials", async ({ params }) => {
      reads.push(`user ${params.id}`);
      const answer = byUser[String(params.id)] ?? { keys: [] };
      if (answer.wait) await delay(answer.wait);
      return HttpResponse.json({ credentials: answer.keys });
    }),
    http.get("*/api/admin/mcp/credentials/unused-test/preview", () => {
      reads.push("preview");
      return HttpResponse.json(previewNow);
    }),
    http.post("*/api/admin/mcp/credentials/unused-test/revoke", async ({ request }) => {
      await record(request);
      previewNow = { qualifying_count: 0 };
      return HttpResponse.json(cleanup);
    }),
    http.post("*/api/admin/mcp/users/:id/credentials", async ({ request }) => {
      await record(request);
      const { name } = sent.at(-1)!.body as { name: string };
      return HttpResponse.json({
        token: TOKEN,
        credential: key(77, { name, token_prefix: TOKEN.slice(0, 12) }),
        connection,
      });
    }),
    http.post("*/api/admin/mcp/credentials/:id/revoke", async ({ request }) => {
      await record(request);
      return HttpResponse.json({ is_active: false });
    }),
    http.post("*/api/admin/mcp/credentials/:id/restore", async ({ request }) => {
      await record(request);
      return HttpResponse.json({ is_active: true, can_restore: false });
    }),
    http.delete("*/api/admin/mcp/credentials/:id", async ({ request }) => {
      await record(request);
      return new HttpResponse(null, { status: 204 });
    }),
  );
  return { sent, reads };
}

const renderOperator = () =>
  renderWithQuery(
    <>
      <OperatorKeysSection />
      <Toaster />
    </>,
  );

const renderUserKeys = (target: KeyTarget | null) =>
  renderWithQuery(
    <>
      <UserKeysSection target={target} />
      <Toaster />
    </>,
  );

const rowOf = async (name: string) => (await screen.findByText(name)).closest("tr")!;

describe("agent keys tables", () => {
  it("revoking merges the answer, so the row offers Delete at once; deletion takes two clicks on one row", async () => {
    const { sent, reads } = keysBackend({
      operator: [key(1), key(2, { is_active: false }), key(3, { is_active: false })],
    });
    renderOperator();
    const first = await rowOf("Key 1");
    await userEvent.click(within(first).getByRole("button", { name: "Revoke" }));
    expect(await screen.findByText("Key “Key 1” revoked")).toBeVisible();
    expect(within(first).getByText("Revoked")).toBeVisible();
    expect(reads.filter((r) => r === "operator")).toHaveLength(1);

    const second = await rowOf("Key 2");
    const third = await rowOf("Key 3");
    await userEvent.click(within(second).getByRole("button", { name: "Delete" }));
    expect(within(second).getByRole("button", { name: "Confirm delete" })).toBeVisible();
    await userEvent.click(within(third).getByRole("button", { name: "Delete" }));
    expect(within(second).getByRole("button", { name: "Delete" })).toBeVisible();
    expect(sent.filter((s) => s.method === "DELETE")).toEqual([]);
    await userEvent.click(within(third).getByRole("button", { name: "Confirm delete" }));
    expect(await screen.findByText("Key “Key 3” deleted")).toBeVisible();
    expect(screen.queryByText("Key 3")).toBeNull();
    expect(sent.map((s) => `${s.method} ${s.path}`)).toEqual([
      "POST credentials/1/revoke",
      "DELETE credentials/3",
    ]);
  });

  it.each([
    [{ last_used_at: null }, "Never used", "Active"],
    [{ last_used_at: "garbage" }, "Never used", "Active"],
    [
      { last_used_at: new Date(Date.now() - 30 * 60_000).toISOString() },
      /^Last used 30m ago \(/,
      "Active",
    ],
    [{ is_active: false }, "Never used", "Revoked"],
  ])("a key %j reads %j and %j", async (extra, used, state) => {
    keysBackend({ operator: [key(1, extra)] });
    renderOperator();
    const cells = within(await rowOf("Key 1")).getAllByRole("cell");
    expect(cells.slice(1, 5).map((c) => c.textContent)).toEqual([
      "mrd_k1aaaaaa",
      "mcp:read, mcp:documents",
      typeof used === "string" ? used : expect.stringMatching(used),
      state,
    ]);
  });

  it("turns a key the clean-up switched off back on", async () => {
    const { sent } = keysBackend({
      operator: [key(4, { is_active: false, can_restore: true, name: "e2e-test-key" })],
    });
    renderOperator();
    const row = await rowOf("e2e-test-key");
    await userEvent.click(within(row).getByRole("button", { name: "Turn back on" }));
    await waitFor(() => expect(within(row).getByText("Active")).toBeVisible());
    expect(within(row).queryByRole("button", { name: "Turn back on" })).toBeNull();
    expect(sent).toEqual([{ method: "POST", path: "credentials/4/restore", body: null }]);
  });
});

describe("issuing a key", () => {
  it("shows the plaintext once, with default lines for a client the connection lacks", async () => {
    const target = { userId: 3, email: "dana@harbor.test", nonce: 1 };
    const { sent } = keysBackend({
      connection: {
        gateway_url: "https://merid.test/mcp",
        auth_header: `Authorization: Bearer ${TOKEN}`,
        scopes: ["mcp:read", "mcp:documents"],
        claude: ["claude mcp add --transport http merid https://merid.test/mcp"],
      },
    });
    const { client } = renderUserKeys(target);
    expect(
      await screen.findByText("No API keys for this user yet — issue one below."),
    ).toBeVisible();
    const label = screen.getByLabelText("New API key label");
    expect(label).toHaveValue("dana@harbor.test — local agent");
    await userEvent.clear(label);
    await userEvent.type(label, "   ");
    expect(screen.getByRole("button", { name: "Issue key" })).toBeDisabled();
    await userEvent.type(label, "Dana laptop ");
    await userEvent.click(screen.getByRole("button", { name: "Issue key" }));

    expect(await screen.findByText("API key issued for “Dana laptop”")).toBeVisible();
    expect(sent).toEqual([
      {
        method: "POST",
        path: "users/3/credentials",
        body: { name: "Dana laptop", scopes: ["mcp:read", "mcp:documents"] },
      },
    ]);
    const panel = screen.getByRole("region", { name: "API key ready" });
    expect(within(panel).getByLabelText("One-time API key")).toHaveValue(TOKEN);
    expect(within(panel).getByRole("tabpanel")).toHaveTextContent(
      "claude mcp add --transport http merid",
    );
    await userEvent.click(within(panel).getByRole("tab", { name: "Perplexity" }));
    expect(within(panel).getByRole("tabpanel").textContent!.split("\n").slice(-2)).toEqual([
      "Add a remote MCP server using the URL and custom Authorization header below.",
      "Connect, then verify that the Merid tools list loads for this organization.",
    ]);
    // The table lists the new key by its prefix only.
    expect(within(await rowOf("Dana laptop")).queryByText(TOKEN)).toBeNull();
    expect(screen.getByLabelText("New API key label")).toHaveValue("");

    await userEvent.click(
      within(panel).getByRole("button", { name: "Done — I stored the key safely" }),
    );
    expect(screen.queryByRole("region", { name: "API key ready" })).toBeNull();
    expect(document.body.textContent).not.toContain(TOKEN);
    // Nor does the query layer keep it: not in a list, not in the kept result.
    const kept = () => [
      ...client
        .getQueryCache()
        .getAll()
        .map((q) => q.state.data),
      ...client
        .getMutationCache()
        .getAll()
        .map((m) => m.state.data),
    ];
    await waitFor(() => expect(JSON.stringify(kept())).not.toContain(TOKEN));
  });

  it.each([
    ["Copy API key", true, "API key copied"],
    ["Copy Claude / Cowork setup", true, "Claude / Cowork setup copied"],
    ["Copy starter prompt", true, "Agent starter prompt copied"],
    ["Copy API key", false, "Could not copy api key — copy it manually"],
    [
      "Copy Claude / Cowork setup",
      false,
      "Could not copy claude / cowork setup — copy it manually",
    ],
  ])("%s with a clipboard that works: %s → %j", async (button, works, text) => {
    keysBackend();
    const writes: string[] = [];
    const writeText = async (value: string) => {
      if (!works) throw new Error("denied");
      writes.push(value);
    };
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    renderUserKeys({ userId: 3, email: "dana@harbor.test", nonce: 1 });
    await userEvent.click(await screen.findByRole("button", { name: "Issue key" }));
    const panel = await screen.findByRole("region", { name: "API key ready" });
    await userEvent.click(within(panel).getByRole("button", { name: button }));
    expect(await screen.findByText(text)).toBeVisible();
    if (works && button === "Copy API key") expect(writes).toEqual([TOKEN]);
    if (button === "Copy starter prompt") {
      expect(writes[0]).toMatch(
        /^Use the connected Merid Intelligence tools for this work\. First/,
      );
    }
  });

  it("a new Keys press for the same user drops the panel, prefills the label and reads again", async () => {
    const { reads } = keysBackend();
    const first = { userId: 3, email: "dana@harbor.test", nonce: 1 };
    const view = renderUserKeys(first);
    await userEvent.click(await screen.findByRole("button", { name: "Issue key" }));
    expect(await screen.findByRole("region", { name: "API key ready" })).toBeVisible();
    view.rerender(
      <>
        <UserKeysSection target={{ ...first, nonce: 2 }} />
        <Toaster />
      </>,
    );
    expect(screen.queryByRole("region", { name: "API key ready" })).toBeNull();
    expect(screen.getByLabelText("New API key label")).toHaveValue(
      "dana@harbor.test — local agent",
    );
    await waitFor(() => expect(reads.filter((r) => r === "user 3").length).toBeGreaterThan(1));
  });

  it("lists only the targeted user's keys when an earlier user's list answers late", async () => {
    keysBackend({
      byUser: {
        "3": { keys: [key(1, { name: "Dana's key" })], wait: 150 },
        "4": { keys: [key(2, { name: "Lee's key" })] },
      },
    });
    const view = renderUserKeys({ userId: 3, email: "dana@harbor.test", nonce: 1 });
    view.rerender(<UserKeysSection target={{ userId: 4, email: "lee@harbor.test", nonce: 2 }} />);
    expect(await screen.findByText("Lee's key")).toBeVisible();
    await delay(250);
    expect(screen.queryByText("Dana's key")).toBeNull();
    expect(screen.getByText("Managing keys for lee@harbor.test")).toBeVisible();
  });

  it("asks for a target before anything else", async () => {
    keysBackend();
    renderUserKeys(null);
    expect(screen.getByText("Choose “Keys” on a user row above.")).toBeVisible();
    expect(screen.queryByLabelText("New API key label")).toBeNull();
  });
});

describe("unused test key clean-up", () => {
  it.each([[{ qualifying_count: 0, credentials: [] }], [{ qualifying_count: "3" }], [{}]])(
    "draws nothing for the preview %j",
    async (preview) => {
      const { reads } = keysBackend({ preview });
      renderOperator();
      await waitFor(() => expect(reads).toContain("preview"));
      await screen.findByText("No operator keys yet — issue one below.");
      expect(screen.queryByRole("region", { name: "Unused test keys" })).toBeNull();
    },
  );

  it.each([
    [1, { revoked_count: 1 }, "Switched off 1 leftover test key."],
    [2, { revoked_count: 0 }, "No leftover test keys to switch off."],
  ])("with %i qualifying: arm, confirm, then %j reads %j", async (n, cleanup, text) => {
    const { sent, reads } = keysBackend({ preview: { qualifying_count: n }, cleanup });
    renderOperator();
    const region = await screen.findByRole("region", { name: "Unused test keys" });
    const noun = n === 1 ? "key" : "keys";
    expect(region).toHaveTextContent(
      n === 1
        ? "1 of the keys above was created automatically"
        : "2 of the keys above were created",
    );
    await userEvent.click(
      within(region).getByRole("button", { name: `Clean up ${n} unused test ${noun}` }),
    );
    expect(sent).toEqual([]);
    await userEvent.click(within(region).getByRole("button", { name: "Cancel" }));
    await userEvent.click(
      within(region).getByRole("button", { name: `Clean up ${n} unused test ${noun}` }),
    );
    await userEvent.click(
      within(region).getByRole("button", { name: `Confirm — switch off ${n} unused test ${noun}` }),
    );
    expect(await screen.findByText(text)).toBeVisible();
    expect(sent).toEqual([{ method: "POST", path: "credentials/unused-test/revoke", body: null }]);
    await waitFor(() =>
      expect(screen.queryByRole("region", { name: "Unused test keys" })).toBeNull(),
    );
    expect(reads.filter((r) => r === "operator")).toHaveLength(2);
  });
});
