import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { SettingsView } from "./SettingsView";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => {
  server.resetHandlers();
  server.events.removeAllListeners();
  vi.restoreAllMocks();
  vi.useRealTimers();
});
afterAll(() => server.close());

const KEY = { id: 3, name: "Laptop", token_prefix: "mrd_ab12cd34", scopes: ["mcp:read"] };
const STATUS = {
  anthropic: { configured: true, source: "env" },
  openai: { configured: false, source: null },
  gemini: { configured: true, source: "user" },
  xai: { configured: false },
};

/** A signed-in backend with one active personal key and the provider status above. */
function backend(role = "attorney", extra: Parameters<typeof server.use> = []) {
  const calls: string[] = [];
  server.events.on("request:start", ({ request }) => {
    calls.push(`${request.method} ${new URL(request.url).pathname}`);
  });
  server.use(
    ...extra,
    ...signedInBackend(meRecord({ role })),
    http.get("*/api/portal/credentials", () =>
      HttpResponse.json({ credentials: [{ ...KEY, is_active: true }] }),
    ),
    http.get("*/api/settings/api-keys", () => HttpResponse.json(STATUS)),
  );
  return calls;
}

function renderPage() {
  return renderWithQuery(<SettingsView />);
}

const section = (name: string) => screen.getByRole("region", { name });

describe("SettingsView sections by role", () => {
  it.each([
    ["viewer", false],
    ["cfo", true],
    ["attorney", true],
    ["admin", true],
  ])("%s: Appearance and Chat Model Keys shown: %s", async (role, entitled) => {
    const calls = backend(role);
    renderPage();
    expect(await screen.findByRole("heading", { name: "Account settings" })).toHaveTextContent(
      "Settings",
    );
    await screen.findByText("Laptop");
    for (const always of [
      "Your account",
      "Local agent access",
      "Merid Intelligence for Desktop (Mac & PC)",
      "Agent Instructions & MCP Integration Guide",
    ]) {
      expect(section(always)).toBeInTheDocument();
    }
    if (entitled) await screen.findByText("Server default");
    expect(screen.queryByRole("region", { name: "Appearance" }) !== null).toBe(entitled);
    expect(screen.queryByRole("region", { name: "Chat Model Keys" }) !== null).toBe(entitled);
    expect(calls.includes("GET /api/settings/api-keys")).toBe(entitled);
  });

  it.each([
    [
      { role: "admin", google_login: true, password_login: true },
      "Enterprise admin",
      "Google + Merid password",
    ],
    [{ role: "cfo", google_login: true, password_login: false }, "cfo", "Google via Auth0"],
    [{ role: "viewer", google_login: false, password_login: true }, "viewer", "Merid password"],
  ])("account tiles for %j", async (me, access, security) => {
    backend();
    server.use(...signedInBackend(meRecord(me)));
    renderPage();
    const tiles = within(await screen.findByRole("region", { name: "Your account" }));
    await tiles.findByText(access);
    expect(tiles.getByText("Email & password")).toBeInTheDocument();
    expect(tiles.getByText(security)).toBeInTheDocument();
  });
});

describe("signing colour", () => {
  it("saves a new colour, and choosing it again saves null and invites a pick", async () => {
    const bodies: unknown[] = [];
    backend("attorney", [
      http.put("*/api/auth/me/color", async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({ ok: true });
      }),
    ]);
    renderPage();
    const account = within(await screen.findByRole("region", { name: "Your account" }));
    await account.findByText(/signed in your color — Teal\./);
    await userEvent.click(account.getByRole("radio", { name: "Navy" }));
    await account.findByText(/signed in your color — Navy\./);
    expect(account.getByRole("radio", { name: "Navy" })).toHaveAttribute("aria-checked", "true");
    await userEvent.click(account.getByRole("radio", { name: "Navy" }));
    await account.findByText(
      "Everything you add to a case file is signed in your color. Pick one below.",
    );
    expect(bodies).toEqual([{ color: "navy" }, { color: null }]);
  });

  it("disables the swatches while a save runs and shows a failure under them", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    let puts = 0;
    backend("attorney", [
      http.put("*/api/auth/me/color", async () => {
        puts += 1;
        await gate;
        return HttpResponse.json({ detail: "Color not saved." }, { status: 500 });
      }),
    ]);
    renderPage();
    const account = within(await screen.findByRole("region", { name: "Your account" }));
    await userEvent.click(await account.findByRole("radio", { name: "Rose" }));
    expect(account.getByRole("radio", { name: "Navy" })).toBeDisabled();
    release();
    expect(await account.findByRole("alert")).toHaveTextContent("Color not saved.");
    expect(puts).toBe(1);
    expect(account.getByRole("radio", { name: "Teal" })).toHaveAttribute("aria-checked", "true");
  });
});

describe("local agent access", () => {
  it("keeps Create disabled until the list is read, and after a failed read", async () => {
    backend("attorney", [
      http.get("*/api/portal/credentials", () =>
        HttpResponse.json({ detail: "Keys are unavailable." }, { status: 503 }),
      ),
    ]);
    renderPage();
    const agent = within(await screen.findByRole("region", { name: "Local agent access" }));
    expect(agent.getByRole("button", { name: "Create personal key" })).toBeDisabled();
    expect(await agent.findByRole("alert")).toHaveTextContent("Keys are unavailable.");
    expect(agent.getByRole("button", { name: "Create personal key" })).toBeDisabled();
  });

  it("issues with the default label, shows the token once and drops it on “I stored it”", async () => {
    const labels: unknown[] = [];
    backend("attorney", [
      http.post("*/api/portal/credentials", async ({ request }) => {
        labels.push(await request.json());
        return HttpResponse.json({
          token: "mrd_SECRET-plaintext-0001",
          credential: {
            id: 9,
            name: "My local agent",
            token_prefix: "mrd_SECRET-p",
            scopes: ["mcp:read", "mcp:documents"],
            is_active: true,
          },
          connection: { codex: ["codex mcp add merid --url https://x/mcp", "export MERID_KEY=…"] },
        });
      }),
    ]);
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    const { client } = renderPage();
    const agent = within(await screen.findByRole("region", { name: "Local agent access" }));
    await agent.findByText("Laptop");
    await userEvent.type(agent.getByPlaceholderText("Key label, e.g. MacBook Codex"), "   ");
    await userEvent.click(agent.getByRole("button", { name: "Create personal key" }));

    const panel = within(await agent.findByRole("region", { name: "New personal key" }));
    expect(labels).toEqual([{ label: "My local agent" }]);
    expect(panel.getByText("Store this key now — it is shown once.")).toBeInTheDocument();
    expect(panel.getByText("mrd_SECRET-plaintext-0001")).toBeInTheDocument();
    expect(agent.getByText("mrd_SECRET-p · mcp:read, mcp:documents")).toBeInTheDocument();
    expect(agent.getByPlaceholderText("Key label, e.g. MacBook Codex")).toHaveValue("");
    await userEvent.click(panel.getByRole("button", { name: "Copy Codex setup" }));
    expect(writeText).toHaveBeenLastCalledWith(
      "codex mcp add merid --url https://x/mcp\nexport MERID_KEY=…",
    );

    await userEvent.click(panel.getByRole("button", { name: "I stored it" }));
    expect(agent.queryByRole("region", { name: "New personal key" })).toBeNull();
    expect(document.body.textContent).not.toContain("mrd_SECRET-plaintext-0001");
    // Nothing the page keeps can bring the plaintext back.
    const kept = JSON.stringify([
      client
        .getQueryCache()
        .getAll()
        .map((q) => q.state.data),
      client
        .getMutationCache()
        .getAll()
        .map((m) => m.state.data),
    ]);
    expect(kept).not.toContain("mrd_SECRET-plaintext-0001");
    expect(kept).toContain("mrd_SECRET-p");
  });

  it("offers no Codex copy without Codex lines and reports a clipboard failure", async () => {
    backend("attorney", [
      http.post("*/api/portal/credentials", () =>
        HttpResponse.json({
          token: "mrd_x",
          credential: { ...KEY, id: 4, is_active: true },
          connection: {},
        }),
      ),
    ]);
    const writeText = vi.fn().mockRejectedValue(new Error("denied"));
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    renderPage();
    const agent = within(await screen.findByRole("region", { name: "Local agent access" }));
    await agent.findByText("Laptop");
    await userEvent.type(agent.getByPlaceholderText("Key label, e.g. MacBook Codex"), "  Desk  ");
    await userEvent.click(agent.getByRole("button", { name: "Create personal key" }));
    const panel = within(await agent.findByRole("region", { name: "New personal key" }));
    expect(panel.queryByRole("button", { name: "Copy Codex setup" })).toBeNull();
    await userEvent.click(panel.getByRole("button", { name: "Copy key" }));
    expect(await panel.findByRole("alert")).toHaveTextContent("Could not copy API key.");
  });

  it("revokes at once, merging the answer into the row, and shows a refusal", async () => {
    let refuse = false;
    backend("attorney", [
      http.post("*/api/portal/credentials/3/revoke", () =>
        refuse
          ? HttpResponse.json({}, { status: 500 })
          : HttpResponse.json({ is_active: false, revoked_at: "2027-01-02T10:00:00Z" }),
      ),
    ]);
    renderPage();
    const agent = within(await screen.findByRole("region", { name: "Local agent access" }));
    const row = within((await agent.findByText("Laptop")).closest("li")!);
    expect(row.getByText("Active")).toBeInTheDocument();
    refuse = true;
    await userEvent.click(row.getByRole("button", { name: "Revoke" }));
    expect(await agent.findByRole("alert")).toHaveTextContent("Revoke agent key error: 500");
    refuse = false;
    await userEvent.click(row.getByRole("button", { name: "Revoke" }));
    expect(await row.findByText("Revoked")).toBeInTheDocument();
    expect(row.queryByRole("button", { name: "Revoke" })).toBeNull();
    expect(agent.queryByRole("alert")).toBeNull();
  });
});

describe("appearance", () => {
  it("applies quick choices at once and writes only the last, keeping other preferences", async () => {
    const writes: unknown[] = [];
    let release!: () => void;
    const slowRead = new Promise<void>((resolve) => (release = resolve));
    backend("cfo", [
      http.get("*/api/me/prefs", async () => {
        await slowRead;
        return HttpResponse.json({
          theme: "minimal",
          case_modules: { hidden: { discovery: true } },
        });
      }),
      http.put("*/api/me/prefs", async ({ request }) => {
        writes.push(await request.json());
        return HttpResponse.json({});
      }),
    ]);
    renderPage();
    const themes = within(await screen.findByRole("radiogroup", { name: "Theme" }));
    for (const label of [/^Merid Light/, /^Dark/, /^Supreme Court/]) {
      await userEvent.click(themes.getByRole("radio", { name: label }));
    }
    expect(document.documentElement).toHaveAttribute("data-theme", "scotus");
    expect(themes.getByRole("radio", { name: /^Supreme Court/ })).toHaveAttribute(
      "aria-checked",
      "true",
    );
    release();
    await waitFor(() => expect(writes).toHaveLength(1));
    expect(writes).toEqual([{ theme: "scotus", case_modules: { hidden: { discovery: true } } }]);
  });
});

describe("chat model keys", () => {
  const card = async (name: string) => within(await screen.findByRole("article", { name }));

  it("shows each provider's source: badge, note, placeholder and Remove", async () => {
    backend();
    renderPage();
    const anthropic = await card("Anthropic");
    expect(anthropic.getByText("Server default")).toBeInTheDocument();
    expect(
      anthropic.getByText("Chat is using the server default until you add your own key."),
    ).toBeInTheDocument();
    expect(anthropic.getByPlaceholderText("Saved key hidden")).toHaveAttribute("type", "password");
    expect(anthropic.queryByRole("button", { name: "Remove" })).toBeNull();
    const gemini = await card("Google Gemini");
    expect(gemini.getByText("Your key")).toBeInTheDocument();
    expect(gemini.getByRole("button", { name: "Remove" })).toBeInTheDocument();
    const openai = await card("OpenAI");
    expect(openai.getByText("Not configured")).toBeInTheDocument();
    expect(openai.getByPlaceholderText("sk-…")).toHaveAttribute("autocomplete", "off");
    expect(openai.getByPlaceholderText("sk-…")).toHaveAttribute("spellcheck", "false");
    expect((await card("xAI")).getByText("Not configured")).toBeInTheDocument();
  });

  it("saves the trimmed key, replaces every provider's status, and holds “Saved” for 1.8 s", async () => {
    const bodies: unknown[] = [];
    backend("attorney", [
      http.put("*/api/settings/api-keys/openai", async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({
          anthropic: { configured: false, source: "none" },
          openai: { configured: true, source: "user" },
          gemini: { configured: false },
          xai: { configured: true, source: "env" },
        });
      }),
    ]);
    renderPage();
    const openai = await card("OpenAI");
    const save = openai.getByRole("button", { name: "Save" });
    expect(save).toBeDisabled();
    await userEvent.type(openai.getByPlaceholderText("sk-…"), "   ");
    expect(save).toBeDisabled();
    await userEvent.type(openai.getByPlaceholderText("sk-…"), "sk-test-12345678  ");
    await userEvent.click(save);
    expect(await openai.findByText("Your key")).toBeInTheDocument();
    expect(bodies).toEqual([{ api_key: "sk-test-12345678" }]);
    expect(openai.getByPlaceholderText("Saved key hidden")).toHaveValue("");
    expect(openai.getByRole("button", { name: "Saved" })).toBeDisabled();
    expect((await card("Anthropic")).getByText("Not configured")).toBeInTheDocument();
    expect((await card("Google Gemini")).queryByRole("button", { name: "Remove" })).toBeNull();
    expect((await card("xAI")).getByText("Server default")).toBeInTheDocument();
    await userEvent.type(openai.getByPlaceholderText("Saved key hidden"), "sk-next-12345678");
    expect(openai.getByRole("button", { name: "Saved" })).toBeDisabled();
    await waitFor(() => expect(openai.getByRole("button", { name: "Save" })).toBeEnabled(), {
      timeout: 3000,
    });
  });

  it.each([
    ["too short", "sk-1234"],
    ["too long", "k".repeat(513)],
    ["not printable", "sk-abc\u0007defgh"],
  ])(
    "shows the service's refusal of a key that is %s under its card and keeps the box",
    async (_why, typed) => {
      backend("attorney", [
        http.put("*/api/settings/api-keys/xai", () =>
          HttpResponse.json(
            { detail: "A key is 8 to 512 printable characters without spaces." },
            { status: 422 },
          ),
        ),
      ]);
      renderPage();
      const xai = await card("xAI");
      const box = xai.getByPlaceholderText("xai-…");
      await userEvent.click(box);
      await userEvent.paste(typed);
      await userEvent.click(xai.getByRole("button", { name: "Save" }));
      expect(await xai.findByRole("alert")).toHaveTextContent(
        "A key is 8 to 512 printable characters without spaces.",
      );
      expect(box).toHaveValue(typed);
      expect(xai.getByText("Not configured")).toBeInTheDocument();
      expect((await card("Anthropic")).queryByRole("alert")).toBeNull();
    },
  );

  it("removes the user's own key with null, and shows a read failure instead of cards", async () => {
    const bodies: unknown[] = [];
    backend("attorney", [
      http.put("*/api/settings/api-keys/gemini", async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({ ...STATUS, gemini: { configured: false, source: null } });
      }),
    ]);
    renderPage();
    const gemini = await card("Google Gemini");
    await userEvent.click(gemini.getByRole("button", { name: "Remove" }));
    expect(await gemini.findByText("Not configured")).toBeInTheDocument();
    expect(bodies).toEqual([{ api_key: null }]);
  });

  it("shows a failed status read in place of the cards", async () => {
    backend("cfo", [
      http.get("*/api/settings/api-keys", () => HttpResponse.json({}, { status: 502 })),
    ]);
    renderPage();
    const keys = within(await screen.findByRole("region", { name: "Chat Model Keys" }));
    expect(await keys.findByRole("alert")).toHaveTextContent("Settings error: 502");
    expect(keys.queryByRole("article")).toBeNull();
  });
});
