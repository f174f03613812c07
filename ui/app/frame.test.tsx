import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { onlineManager } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "../test/backend";
import { renderApp } from "../test/renderApp";
import { server } from "../test/server";
import { readOnlyState, type Role } from "../core/roles";
import { readSession, saveSession } from "../core/session/sessionStore";
import { ErrorBoundary } from "../core/frame/ErrorBoundary";

const NO_SURFACE = "No authorized application surface is available for this account.";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  server.use(
    http.get("*/api/cases", () =>
      HttpResponse.json({ cases: [{ id: 12, case_caption: "Doe v. Roe" }] }),
    ),
    http.get("*/api/messages/unread", () => HttpResponse.json({ counts: {} })),
    http.get("*/api/cases/:id", () => HttpResponse.json({ id: 12, case_caption: "Doe v. Roe" })),
    // The case page's panels: not under test here.
    http.get("*/api/cases/:id/*", () => HttpResponse.json({ detail: "Not here" }, { status: 404 })),
    http.get("*/api/silos", () => HttpResponse.json({ silos: [] })),
    // The pipeline page's held-files badge.
    http.get("*/api/pipeline/staging", () => HttpResponse.json([])),
    http.get("*/api/reports", () => HttpResponse.json([])),
    // The pipeline page's case submissions and the admin console's sections.
    http.get("*/api/submissions", () => HttpResponse.json({ submissions: [] })),
    http.get("*/api/admin/submissions", () => HttpResponse.json({ submissions: [] })),
    http.get("*/api/access/firms", () => HttpResponse.json([])),
    http.get("*/api/admin/silos/health", () =>
      HttpResponse.json({ checked: 0, healthy: 0, silos: [] }),
    ),
    http.get("*/api/chat/conversations/:id", () =>
      HttpResponse.json({ detail: "Conversation not found" }, { status: 404 }),
    ),
  );
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function asRole(role: string | null) {
  server.use(...signedInBackend(meRecord({ role })));
}

const location = () => screen.getByTestId("location").textContent;

describe("routes and role guards", () => {
  it.each([
    ["cfo", "/cases", "/reports", "Reports"],
    ["cfo", "/", "/reports", "Reports"],
    ["cfo", "/login", "/reports", "Reports"],
    ["viewer", "/chat", "/cases", "Cases"],
    ["viewer", "/reports", "/cases", "Cases"],
    ["viewer", "/pipeline", "/cases", "Cases"],
    ["viewer", "/settings", "/settings", "Account settings"],
    ["attorney", "/admin", "/cases", "Cases"],
    ["attorney", "/", "/cases", "Cases"],
    ["attorney", "/index.html", "/cases", "Cases"],
    ["cfo", "/index.html", "/reports", "Reports"],
    ["attorney", "/chat/abc", "/chat/abc", "Tarsel"],
    ["attorney", "/cases/12", "/cases/12", "Doe v. Roe"],
    ["admin", "/admin", "/admin", "System Operations & Governance"],
    ["admin", "/pipeline", "/pipeline", "Case intelligence pipeline"],
  ])("%s opening %s ends on %s showing %s", async (role, path, finalPath, heading) => {
    asRole(role);
    renderApp(path);
    expect(await screen.findByRole("heading", { name: heading })).toBeInTheDocument();
    expect(location()).toBe(finalPath);
  });

  it.each(["/cases", "/reports", "/", "/settings"])(
    "an unknown role sees the no-surface alert on %s and no navigation",
    async (path) => {
      asRole("paralegal");
      renderApp(path);
      expect(await screen.findByRole("alert")).toHaveTextContent(NO_SURFACE);
      expect(
        within(screen.getByRole("navigation", { name: "Main" })).queryAllByRole("link"),
      ).toEqual([]);
    },
  );

  it("sends a user whose me record failed from /admin to /cases, where the alert shows", async () => {
    server.use(...signedInBackend(500));
    renderApp("/admin");
    expect(await screen.findByRole("alert")).toHaveTextContent(NO_SURFACE);
    expect(location()).toBe("/cases");
  });

  it("shows the not-found page naming a path with an extra segment after a case id", async () => {
    asRole("attorney");
    renderApp("/cases/12/extra");
    expect(
      await screen.findByRole("heading", { name: "404 — Page not found" }),
    ).toBeInTheDocument();
    expect(screen.getByRole("main")).toHaveTextContent("/cases/12/extra");
    expect(screen.getByRole("link", { name: "Back to cases" })).toHaveAttribute("href", "/cases");
  });

  it("says access is loading while the me record is on its way", async () => {
    let release!: () => void;
    const wait = new Promise<void>((r) => (release = r));
    server.use(
      http.get("*/api/auth/me", async () => {
        await wait;
        return HttpResponse.json(meRecord());
      }),
      ...signedInBackend(),
    );
    renderApp("/cases");
    expect(await screen.findByText("Loading access…")).toBeInTheDocument();
    release();
    expect(await screen.findByRole("heading", { name: "Cases" })).toBeInTheDocument();
  });
});

describe("opened offline", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    onlineManager.setOnline(true);
  });

  it("lets a case page through with its own offline state, and reads access on reconnecting", async () => {
    let online = false;
    const browserOnline = vi.spyOn(navigator, "onLine", "get").mockImplementation(() => online);
    server.use(
      http.get("*/api/auth/me", () =>
        online ? HttpResponse.json(meRecord()) : HttpResponse.error(),
      ),
      ...signedInBackend(),
    );
    renderApp("/");
    expect(
      await screen.findByText("Not available offline — this will load when you are back online."),
    ).toBeInTheDocument();
    expect(screen.queryByText(NO_SURFACE)).toBeNull();
    online = true;
    window.dispatchEvent(new Event("online"));
    expect(await screen.findByRole("heading", { name: "Cases" })).toBeInTheDocument();
    expect(browserOnline).toHaveBeenCalled();
  });

  it("a failed account read while the browser says online is not taken for offline", async () => {
    server.use(
      http.get("*/api/auth/me", () => HttpResponse.error()),
      ...signedInBackend(),
    );
    renderApp("/");
    expect(await screen.findByText(NO_SURFACE)).toBeInTheDocument();
    expect(onlineManager.isOnline()).toBe(true);
  });
});

describe("navigation", () => {
  it.each([
    ["admin", ["Cases", "Chat", "Pipeline", "Reports (Beta)"]],
    ["attorney", ["Cases", "Chat", "Pipeline", "Reports (Beta)"]],
    ["viewer", ["Cases"]],
    ["cfo", ["Reports (Beta)"]],
  ])("%s sees %j", async (role, labels) => {
    asRole(role);
    renderApp("/settings");
    await screen.findByRole("heading", { name: "Account settings" });
    const nav = screen.getByRole("navigation", { name: "Main" });
    expect(
      within(nav)
        .getAllByRole("link")
        .map((a) => a.textContent),
    ).toEqual(labels);
  });

  it("keeps Cases emphasised on a case page", async () => {
    asRole("attorney");
    renderApp("/cases/12");
    await screen.findByRole("heading", { name: "Doe v. Roe" });
    const nav = screen.getByRole("navigation", { name: "Main" });
    expect(within(nav).getByRole("link", { name: "Cases" })).toHaveAttribute(
      "aria-current",
      "page",
    );
    expect(within(nav).getByRole("link", { name: "Chat" })).not.toHaveAttribute("aria-current");
  });

  it("opens the mobile menu fixed below the header, whatever the scroll, and closes it on a route change", async () => {
    asRole("attorney");
    renderApp("/settings");
    await screen.findByRole("heading", { name: "Account settings" });
    await userEvent.click(screen.getByRole("button", { name: "Open menu" }));
    const panel = screen.getByRole("navigation", { name: "Mobile" });
    // Placed against the window just under the 3.5rem header, not in the page's flow.
    expect(panel).toHaveClass("fixed", "top-14", "inset-x-0", "max-h-below-header");
    expect(panel.closest("header")).toBeNull();
    await userEvent.click(within(panel).getByRole("link", { name: "Cases" }));
    await screen.findByRole("heading", { name: "Cases" });
    expect(screen.queryByRole("navigation", { name: "Mobile" })).toBeNull();
  });
});

describe("account menu", () => {
  it.each([
    ["admin", "Enterprise admin", "Account & settings", true],
    ["attorney", "attorney", "Account & settings", false],
    ["cfo", "cfo", "Account & settings", false],
    ["viewer", "viewer", "Account", false],
  ])(
    "for %s shows badge %j, link %j, administration %s",
    async (role, badge, settingsText, admin) => {
      asRole(role);
      renderApp("/settings");
      await userEvent.click(await screen.findByRole("button", { name: /^Open account menu/ }));
      const menu = screen.getByRole("menu");
      expect(within(menu).getByText("Dana Whitfield")).toBeInTheDocument();
      expect(within(menu).getByText("dana.whitfield@firm.test")).toBeInTheDocument();
      expect(within(menu).getByText(badge)).toBeInTheDocument();
      expect(within(menu).getByRole("menuitem", { name: settingsText })).toHaveAttribute(
        "href",
        "/settings",
      );
      expect(within(menu).queryByRole("menuitem", { name: "Administration" }) !== null).toBe(admin);
      expect(within(menu).getByText("Merid Intelligence · v8.7.0")).toBeInTheDocument();
    },
  );

  it("closes on Escape, on a press outside and on a route change", async () => {
    asRole("admin");
    renderApp("/cases");
    const button = await screen.findByRole("button", { name: /^Open account menu/ });
    await userEvent.click(button);
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    await userEvent.click(button);
    await userEvent.click(screen.getByRole("heading", { name: "Cases" }));
    expect(screen.queryByRole("menu")).toBeNull();
    await userEvent.click(button);
    await userEvent.click(screen.getByRole("menuitem", { name: "Administration" }));
    expect(
      await screen.findByRole("heading", { name: "System Operations & Governance" }),
    ).toBeInTheDocument();
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("signs out: revokes the refresh token, clears the session and leaves for the origin", async () => {
    asRole("attorney");
    const revoked: unknown[] = [];
    server.use(
      http.post("*/api/auth/logout", async ({ request }) => {
        revoked.push(await request.json());
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const logout = vi.fn();
    renderApp("/cases", { logout });
    await userEvent.click(await screen.findByRole("button", { name: /^Open account menu/ }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Sign out" }));
    await vi.waitFor(() => expect(logout).toHaveBeenCalledWith(`${window.location.origin}/`));
    expect(revoked).toEqual([{ refresh_token: "refresh-1" }]);
    expect(readSession()).toBeNull();
  });

  it("shows the footer version badge", async () => {
    asRole("viewer");
    renderApp("/cases");
    await screen.findByRole("heading", { name: "Cases" });
    expect(screen.getByText("v8.7")).toBeInTheDocument();
    expect(screen.getByText("Patent Pending")).toBeInTheDocument();
  });
});

describe("read-only rule", () => {
  it.each([
    ["admin", false, false],
    ["attorney", false, false],
    ["viewer", false, true],
    ["cfo", false, true],
    [null, false, true],
    ["attorney", true, true],
  ] as Array<[Role | null, boolean, boolean]>)(
    "%s, loading %s → read-only %s",
    (role, loading, readOnly) => {
      expect(readOnlyState(role, loading)).toEqual({ readOnly, roleLoading: loading });
    },
  );
});

describe("ErrorBoundary", () => {
  function Boom({ message }: { message: string }): never {
    throw new Error(message);
  }

  it.each([
    ["the error's message", "Case payload malformed", "Case payload malformed"],
    ["a fallback for an empty message", "", "An unexpected error occurred"],
  ])("logs and shows %s with a reload button", (_name, message, shown) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <div>
        <p>header stays</p>
        <ErrorBoundary>
          <Boom message={message} />
        </ErrorBoundary>
      </div>,
    );
    expect(screen.getByText("Something went wrong")).toBeInTheDocument();
    expect(screen.getByText(shown)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Reload" })).toBeInTheDocument();
    expect(screen.getByText("header stays")).toBeInTheDocument();
    expect(log.mock.calls.some((call) => call[0] === "ErrorBoundary caught:")).toBe(true);
  });

  it("keeps a healthy surface mounted when the reset key changes", async () => {
    function Counter() {
      const [count, setCount] = useState(0);
      return <button onClick={() => setCount(count + 1)}>{`Pressed ${count}`}</button>;
    }
    const { rerender } = render(
      <ErrorBoundary resetKey="/chat">
        <Counter />
      </ErrorBoundary>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Pressed 0" }));
    rerender(
      <ErrorBoundary resetKey="/chat/abc">
        <Counter />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("button", { name: "Pressed 1" })).toBeInTheDocument();
  });
});
