import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { onlineManager } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { testQueryClient } from "@/test/queryClient";
import { caseSideReads, renderWorkspace } from "../testSupport";
import { queryKeys } from "@/core/queryKeys";
import { OFFLINE_UNAVAILABLE_TEXT } from "@/core/frame/offline";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const location = () => screen.getByTestId("location").textContent;

function caseAnswering(respond: () => Response) {
  let calls = 0;
  server.use(
    http.get("*/api/cases/12", () => {
      calls += 1;
      return respond();
    }),
  );
  return () => calls;
}

function loadedCase(record: Record<string, unknown> = {}, role = "attorney") {
  server.use(
    ...signedInBackend(meRecord({ role })),
    ...caseSideReads(),
    http.get("*/api/cases/12", () =>
      HttpResponse.json({ id: 12, case_caption: "SMITH V. JONES LLC", ...record }),
    ),
  );
}

describe("page states", () => {
  beforeEach(() => server.use(...signedInBackend(), ...caseSideReads()));

  it.each([
    [403, "Not available on your access", false],
    [404, "Case not found", false],
  ])("a %i shows %j once, without a Retry", async (status, title) => {
    const calls = caseAnswering(() => HttpResponse.json({ detail: "x" }, { status }));
    renderWorkspace("/cases/12");
    expect(await screen.findByRole("heading", { name: title })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Retry" })).toBeNull();
    expect(screen.getByRole("link", { name: "Back to cases" })).toHaveAttribute("href", "/cases");
    expect(calls()).toBe(1);
  });

  it("a 500 is tried three times, then shows the error text with a Retry that reloads", async () => {
    const calls = caseAnswering(() => HttpResponse.json({ detail: "boom" }, { status: 500 }));
    renderWorkspace("/cases/12");
    expect(
      await screen.findByRole("heading", { name: "This case failed to load" }),
    ).toBeInTheDocument();
    expect(screen.getByText("Case API error: 500")).toBeInTheDocument();
    expect(calls()).toBe(3);
    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    await waitFor(() => expect(calls()).toBe(6));
  });

  it("a network failure is retried twice before the failure shows", async () => {
    const calls = caseAnswering(() => HttpResponse.error());
    renderWorkspace("/cases/12");
    expect(
      await screen.findByRole("heading", { name: "This case failed to load" }),
    ).toBeInTheDocument();
    expect(calls()).toBe(3);
  });

  it.each(["/cases/..%2Fauth%2Fme", "/cases/007", "/cases/12abc"])(
    "%s is no case id: Case not found without asking the service",
    async (path) => {
      const calls = caseAnswering(() => HttpResponse.json({ id: 12 }));
      renderWorkspace(path);
      expect(await screen.findByRole("heading", { name: "Case not found" })).toBeVisible();
      expect(calls()).toBe(0);
    },
  );

  it("shows the cached caption while the record loads", async () => {
    caseAnswering(() => new Promise<Response>(() => {}) as unknown as Response);
    const client = testQueryClient();
    client.setQueryData(queryKeys.caseList({ limit: 500 }), [
      { id: 12, case_caption: "SMITH V. JONES LLC" },
    ]);
    renderWorkspace("/cases/12", client);
    const status = await screen.findByRole("status", { name: "Loading case" });
    expect(within(status).getByText("Smith v. Jones LLC")).toBeInTheDocument();
    expect(within(status).getByText("Assembling Case Intelligence…")).toBeInTheDocument();
  });
});

describe("offline", () => {
  afterEach(() => onlineManager.setOnline(true));

  it("waits for the connection when nothing is cached", async () => {
    loadedCase();
    onlineManager.setOnline(false);
    renderWorkspace("/cases/12");
    expect(await screen.findByText("Waiting for connection…")).toBeVisible();
    expect(screen.getByRole("button", { name: "Retry now" })).toBeVisible();
  });

  it("shows the saved record with the offline banner", async () => {
    loadedCase();
    onlineManager.setOnline(false);
    const client = testQueryClient();
    // Saved long ago, so the page tries to refresh it and finds the browser offline.
    client.setQueryData(
      queryKeys.case(12),
      { id: 12, case_caption: "Saved v. Cached" },
      { updatedAt: 1 },
    );
    renderWorkspace("/cases/12", client);
    expect(await screen.findByRole("heading", { level: 1, name: "Saved v. Cached" })).toBeVisible();
    expect(screen.getByText("Showing saved case data while the browser is offline.")).toBeVisible();
  });

  it("says the panels' data is unavailable offline instead of claiming it is empty, and loads it back online", async () => {
    loadedCase();
    // The thread is read outside the query cache: like a real offline device, its read fails.
    server.use(
      http.get("*/api/cases/12/messages", () =>
        onlineManager.isOnline()
          ? HttpResponse.json({ case_id: 12, entries: [] })
          : HttpResponse.error(),
      ),
    );
    onlineManager.setOnline(false);
    const client = testQueryClient();
    client.setQueryData(queryKeys.case(12), { id: 12, case_caption: "Saved v. Cached" });
    renderWorkspace("/cases/12?sidecar=intel", client);
    expect(await screen.findByRole("heading", { level: 1, name: "Saved v. Cached" })).toBeVisible();
    const card = (title: string) =>
      screen.getByRole("heading", { name: title }).closest("section") as HTMLElement;
    expect(within(card("Counsel")).getByText(OFFLINE_UNAVAILABLE_TEXT)).toBeVisible();
    expect(within(card("Activity Thread")).getByText(OFFLINE_UNAVAILABLE_TEXT)).toBeVisible();
    const rail = screen.getByRole("navigation", { name: "Case list" });
    expect(within(rail).getByText(OFFLINE_UNAVAILABLE_TEXT)).toBeVisible();
    expect(within(rail).queryByText("0 active records")).toBeNull();
    const sidecar = screen.getByRole("dialog", { name: "Case workspace" });
    expect(within(sidecar).getByText(OFFLINE_UNAVAILABLE_TEXT)).toBeVisible();
    expect(screen.queryByText("No one is assigned to this case yet.")).toBeNull();
    expect(screen.queryByText(/conversation and activity live here/)).toBeNull();

    await userEvent.click(screen.getByRole("button", { name: "Coverage" }));
    expect(
      await screen.findByText(OFFLINE_UNAVAILABLE_TEXT, { selector: "[role=status] p" }),
    ).toBeVisible();
    expect(screen.queryByText("Coverage not populated yet")).toBeNull();

    onlineManager.setOnline(true);
    expect(await screen.findByText("Coverage not populated yet")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Overview" }));
    expect(await screen.findByText("No one is assigned to this case yet.")).toBeVisible();
    expect(await screen.findByText(/conversation and activity live here/)).toBeVisible();
    expect(screen.queryByText(OFFLINE_UNAVAILABLE_TEXT)).toBeNull();
  });
});

describe("loaded page", () => {
  it("shows the normalised caption, the id badge and no header facts for a bare case", async () => {
    loadedCase();
    renderWorkspace("/cases/12");
    expect(
      await screen.findByRole("heading", { level: 1, name: "Smith v. Jones LLC" }),
    ).toBeVisible();
    expect(screen.getAllByText("TAR-12").length).toBeGreaterThan(0);
    expect(screen.queryByText("Index")).toBeNull();
    expect(screen.queryByText("Venue")).toBeNull();
  });

  it("shows Overview for an unknown tab and removes tab when Overview is chosen", async () => {
    loadedCase();
    renderWorkspace("/cases/12?tab=Billing");
    expect(await screen.findByRole("button", { name: "Overview", pressed: true })).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Coverage" }));
    expect(location()).toBe("/cases/12?tab=Coverage");
    expect(await screen.findByText("Coverage not populated yet")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Overview" }));
    expect(location()).toBe("/cases/12");
  });

  it("opens Ask Merid for chat=1 and drops chat when another mode is chosen", async () => {
    loadedCase();
    renderWorkspace("/cases/12?chat=1&doc=4");
    const sidecar = await screen.findByRole("dialog", { name: "Case workspace" });
    expect(within(sidecar).getByRole("button", { name: "Ask Merid", pressed: true })).toBeVisible();
    expect(within(sidecar).getByText("Doc #4")).toBeVisible();
    await userEvent.click(within(sidecar).getByRole("button", { name: "Intelligence" }));
    expect(location()).toBe("/cases/12?doc=4&sidecar=intel");
    expect(within(sidecar).getByText("No case intelligence yet")).toBeVisible();
    await userEvent.click(within(sidecar).getByRole("button", { name: "Close sidecar" }));
    expect(location()).toBe("/cases/12");
  });

  it("a viewer asking for sidecar=ask gets the access panel and no write controls", async () => {
    loadedCase({}, "viewer");
    // Case admin on this case does not lift the viewer's read-only mode.
    server.use(
      http.get("*/api/cases/12/assignments", () =>
        HttpResponse.json([{ user_id: 17, role: "case_admin", full_name: "Dana Whitfield" }]),
      ),
    );
    renderWorkspace("/cases/12?sidecar=ask");
    expect(await screen.findByText("Case admin", { selector: "span" })).toBeVisible();
    expect(screen.queryByRole("button", { name: /^Remove / })).toBeNull();
    expect(screen.queryByLabelText("Assign user")).toBeNull();
    const sidecar = await screen.findByRole("dialog", { name: "Case workspace" });
    expect(await within(sidecar).findByText("Not available on your access")).toBeVisible();
    expect(within(sidecar).queryByRole("button", { name: "Ask Merid" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Chat: Ask Merid" })).toBeNull();
    expect(screen.queryByPlaceholderText("Add a note…")).toBeNull();
    expect(screen.queryByRole("button", { name: /^Edit / })).toBeNull();
  });

  it("a shortcut question opens the Ask sidecar carrying the question", async () => {
    loadedCase({ case_status: "in_suit" });
    renderWorkspace("/cases/12");
    await userEvent.click(await screen.findByRole("button", { name: /^Ask Tarsel: Case status/ }));
    expect(location()).toBe("/cases/12?sidecar=ask");
    expect(
      await screen.findByText(/What is the current status and procedural posture/),
    ).toBeVisible();
  });

  it("returns focus to the mobile ask button after the modal sidecar closes", async () => {
    loadedCase();
    renderWorkspace("/cases/12");
    await userEvent.click(await screen.findByRole("button", { name: "Ask merid about this case" }));
    const dialog = await screen.findByRole("dialog", { name: "Case workspace" });
    await waitFor(() =>
      expect(within(dialog).getByRole("button", { name: "Close sidecar" })).toHaveFocus(),
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Close sidecar" }));
    expect(screen.getByRole("button", { name: "Ask merid about this case" })).toHaveFocus();
  });

  it("filters the case rail and counts what remains", async () => {
    loadedCase();
    server.use(
      http.get("*/api/cases", () =>
        HttpResponse.json([
          { id: 12, case_caption: "SMITH V. JONES LLC", doc_count: 4 },
          { id: 13, case_caption: "Osmith v. Acme", county: "Kings", doc_count: 0 },
          { id: 14, case_caption: "Brown v. Crane Co", doc_count: 2, last_docket_count: 9 },
        ]),
      ),
    );
    renderWorkspace("/cases/12");
    const rail = await screen.findByRole("navigation", { name: "Case list" });
    expect(await within(rail).findByText("3 active records")).toBeVisible();
    expect(within(rail).getByText("2 acquired · 9 docket")).toBeVisible();
    await userEvent.type(within(rail).getByPlaceholderText("Filter…"), "SMI");
    expect(within(rail).getByText("2 active records")).toBeVisible();
    expect(within(rail).getByRole("link", { name: /Smith v. Jones LLC/ })).toHaveAttribute(
      "aria-current",
      "page",
    );
    await userEvent.click(within(rail).getByRole("button", { name: "Collapse case list" }));
    expect(screen.getByRole("button", { name: "Expand case list" })).toBeVisible();
  });
});
