import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { toast, Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { AdminView } from "./AdminView";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => {
  server.resetHandlers();
  vi.restoreAllMocks();
});
afterAll(() => server.close());

const manifest = Array.from({ length: 12 }, (_, i) => ({
  name: `f${i}.pdf`,
  flags: i < 2 ? ["oversized"] : [],
  r2_key: i < 9 ? `submissions/5/f${i}.pdf` : null,
}));

const SUBMISSIONS = [
  {
    id: 5,
    status: "submitted",
    org_name: "Harbor Mutual",
    submitted_by_email: "claims@harbor.test",
    case_caption: "Diaz v. Harbor Cranes",
    manifest,
    file_count: 12,
    total_bytes: 5_242_880,
    cost_estimate: { cost_usd_low: 3, cost_usd_high: 8 },
    submitted_at: "2027-03-04T15:00:00",
  },
  {
    id: 4,
    status: "approved",
    org_name: null,
    case_caption: null,
    manifest: [],
    file_count: 1,
    total_bytes: 500,
    created_at: "garbage",
    case_id: 42,
  },
  {
    id: 3,
    status: "rejected",
    org_name: "Harbor Mutual",
    case_caption: "Okafor",
    file_count: 2,
    total_bytes: 1536,
    reject_reason: "Unreadable scans",
  },
];

interface Options {
  approve?: object;
  health?: object | number;
  firms?: object | number;
}

function backend({
  approve = {},
  health = { checked: 1, healthy: 1, silos: [] },
  firms = [],
}: Options = {}) {
  const sent: { path: string; body: unknown }[] = [];
  server.use(
    ...signedInBackend(meRecord({ role: "admin", email: "ops@merid.test" })),
    http.get("*/api/admin/submissions", () => HttpResponse.json({ submissions: SUBMISSIONS })),
    http.get("*/api/cases", ({ request }) => {
      expect(new URL(request.url).searchParams.get("include_skeleton")).toBe("true");
      return HttpResponse.json([{ id: 42, case_caption: "RUIZ v. NORTHGATE BUILDERS LLC" }]);
    }),
    http.get("*/api/access/firms", () =>
      typeof firms === "number"
        ? HttpResponse.json({ detail: "Firm store offline" }, { status: firms })
        : HttpResponse.json(firms),
    ),
    http.get("*/api/access/users", () => HttpResponse.json([])),
    http.get("*/api/admin/mcp/operator-credentials", () => HttpResponse.json({ credentials: [] })),
    http.get("*/api/admin/mcp/credentials/unused-test/preview", () =>
      HttpResponse.json({ qualifying_count: 0 }),
    ),
    http.get("*/api/admin/silos/health", () =>
      typeof health === "number"
        ? HttpResponse.json({}, { status: health })
        : HttpResponse.json(health),
    ),
    http.post("*/api/admin/submissions/:id/:action", async ({ request, params }) => {
      sent.push({ path: `${params.id}/${params.action}`, body: await request.json() });
      return HttpResponse.json(params.action === "approve" ? approve : {});
    }),
  );
  return sent;
}

const renderView = () =>
  renderWithQuery(
    <>
      <AdminView />
      <Toaster />
    </>,
  );

async function submissionRow(caption: string) {
  return (await screen.findByText(caption)).closest("tr")!;
}

describe("AdminView", () => {
  it("frames the console and lists submissions with uploaded counts, sizes and decisions", async () => {
    backend({ firms: [{ id: 1 }, { id: 2 }] });
    renderView();
    expect(await screen.findByText("System Operations & Governance")).toBeVisible();
    expect(screen.getByText("ops@merid.test")).toBeVisible();
    await waitFor(() =>
      expect(screen.getByText("Defense Firms").nextSibling).toHaveTextContent("2"),
    );

    const row = await submissionRow("Diaz v. Harbor Cranes");
    const cells = within(row)
      .getAllByRole("cell")
      .map((c) => c.textContent);
    expect(cells.slice(0, 6)).toEqual([
      "Harbor Mutualclaims@harbor.test",
      "Diaz v. Harbor Cranes2 flagged files",
      "9/12",
      "5.0 MB",
      "$3–$8",
      "Mar 4",
    ]);
    const approved = await submissionRow("No caption");
    expect(within(approved).getByText("APPROVED → TAR-42")).toHaveClass("text-granted");
    expect(
      within(approved)
        .getAllByRole("cell")
        .map((c) => c.textContent)[3],
    ).toBe("1 KB");
    expect(
      within(approved)
        .getAllByRole("cell")
        .map((c) => c.textContent)[5],
    ).toBe("—");
    expect(within(await submissionRow("Okafor")).getByText("Unreadable scans")).toBeVisible();
  });

  it.each([
    ["New case — Diaz v. Harbor Cranes", null],
    ["TAR-42 · Ruiz v. Northgate Builders LLC", 42],
  ])("approves onto %s with case_id %j", async (target, caseId) => {
    const sent = backend({
      approve: { documents_staged: 9, case_id: 42, created_case: caseId === null },
    });
    renderView();
    const row = await submissionRow("Diaz v. Harbor Cranes");
    await userEvent.click(within(row).getByRole("button", { name: "Approve" }));
    await screen.findByRole("option", { name: "TAR-42 · Ruiz v. Northgate Builders LLC" });
    await userEvent.selectOptions(within(row).getByLabelText("Approval target"), target);
    await userEvent.click(within(row).getByRole("button", { name: "Confirm approve" }));
    const text =
      caseId === null
        ? "Approved — 9 file(s) on new case TAR-42; processing run started."
        : "Approved — 9 file(s) added to TAR-42; processing run started.";
    expect(await screen.findByText(text)).toBeVisible();
    expect(sent).toEqual([{ path: "5/approve", body: { case_id: caseId } }]);
  });

  it("warns for 12 seconds when the processing run did not start", async () => {
    backend({
      approve: {
        documents_staged: 9,
        case_id: 42,
        created_case: true,
        batch_error: "Temporal unreachable.",
      },
    });
    const warning = vi.spyOn(toast, "warning");
    renderView();
    const row = await submissionRow("Diaz v. Harbor Cranes");
    await userEvent.click(within(row).getByRole("button", { name: "Approve" }));
    await userEvent.click(within(row).getByRole("button", { name: "Confirm approve" }));
    await waitFor(() =>
      expect(warning).toHaveBeenCalledWith(
        "Approved — 9 file(s) staged on TAR-42, but the processing run did not start: Temporal unreachable. Use Process All on the Pipeline tab once Temporal is back.",
        { duration: 12_000 },
      ),
    );
  });

  it("disables the decision while an approval is in flight and sends it once", async () => {
    const sent = backend({ approve: { documents_staged: 1, case_id: 42 } });
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    server.use(
      http.post("*/api/admin/submissions/5/approve", async ({ request }) => {
        sent.push({ path: "5/approve", body: await request.json() });
        await held;
        return HttpResponse.json({ detail: "Case 42 is archived" }, { status: 409 });
      }),
    );
    renderView();
    const row = await submissionRow("Diaz v. Harbor Cranes");
    await userEvent.click(within(row).getByRole("button", { name: "Approve" }));
    const confirm = within(row).getByRole("button", { name: "Confirm approve" });
    await userEvent.click(confirm);
    await waitFor(() => expect(confirm).toBeDisabled());
    expect(within(row).getByRole("button", { name: "Cancel" })).toBeDisabled();
    await userEvent.click(confirm);
    release();
    expect(await screen.findByText("Could not approve: Case 42 is archived")).toBeVisible();
    expect(sent).toHaveLength(1);
    // A failed action leaves the row open as it was.
    expect(within(row).getByRole("button", { name: "Confirm approve" })).toBeEnabled();
  });

  it("rejects with the trimmed reason only once one is typed", async () => {
    const sent = backend();
    renderView();
    const row = await submissionRow("Diaz v. Harbor Cranes");
    await userEvent.click(within(row).getByRole("button", { name: "Reject" }));
    const confirm = within(row).getByRole("button", { name: "Confirm reject" });
    await userEvent.type(within(row).getByRole("textbox", { name: "Reject reason" }), "   ");
    expect(confirm).toBeDisabled();
    await userEvent.type(
      within(row).getByRole("textbox", { name: "Reject reason" }),
      "Missing EBTs ",
    );
    await userEvent.click(confirm);
    expect(
      await screen.findByText(
        "Rejected — the reason is visible to the client on their submission.",
      ),
    ).toBeVisible();
    expect(sent).toEqual([{ path: "5/reject", body: { reason: "Missing EBTs" } }]);
  });

  it.each([
    [{ checked: 0, healthy: 0, silos: [] }, "0/0 healthy", "text-denied"],
    [{ checked: 2, healthy: 1, silos: [] }, "1/2 healthy", "text-denied"],
    [{ checked: 2, healthy: 2, silos: [] }, "2/2 healthy", "text-granted"],
    [{ checked: 3, healthy: 3, silos: "not a list" }, "0/0 healthy", "text-denied"],
  ])("shows silo health %j as %s", async (health, text, tone) => {
    backend({ health });
    renderView();
    const count = await screen.findByTestId("silo-health-count");
    expect(count).toHaveTextContent(text);
    expect(count).toHaveClass(tone);
  });

  it("lists probes with their details and warnings", async () => {
    backend({
      health: {
        checked: 2,
        healthy: 1,
        silos: [
          { slug: "docket", connector: "unicourt", ok: true, detail: { latency_ms: 41, rows: 3 } },
          { slug: "medical", connector: "local", ok: false, detail: "", warning: "Index stale" },
        ],
      },
    });
    renderView();
    const docket = (await screen.findByText("docket")).closest("tr")!;
    expect(within(docket).getByText("OK")).toBeVisible();
    expect(within(docket).getByText("latency_ms 41 · rows 3")).toBeVisible();
    const medical = screen.getByText("medical").closest("tr")!;
    expect(within(medical).getByText("FAIL")).toHaveClass("text-denied");
    expect(within(medical).getByText("Index stale")).toHaveClass("text-denied");
  });

  it("filters the sections in page order", async () => {
    backend({ firms: 503 });
    renderView();
    expect(await screen.findByText("Could not load firms: Firm store offline")).toBeVisible();
    const order = () =>
      Array.from(document.querySelectorAll("[data-section]")).map((s) =>
        s.getAttribute("data-section"),
      );
    expect(order()).toEqual([
      "submissions",
      "firms",
      "users",
      "user-keys",
      "operator-keys",
      "silo-health",
      "firm-cases",
      "user-cases",
    ]);
    await userEvent.click(screen.getByRole("button", { name: "API & Keys" }));
    expect(order()).toEqual(["user-keys", "operator-keys"]);
    expect(screen.getByRole("heading", { name: "API access (MCP)" })).toBeVisible();
    expect(screen.getByRole("heading", { name: "Operator keys (portfolio)" })).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Silo Health" }));
    expect(order()).toEqual(["silo-health"]);
  });

  it("Keys on a user row targets that user's keys, bringing the section back into the page", async () => {
    backend();
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    server.use(
      http.get("*/api/access/users", () =>
        HttpResponse.json([{ id: 3, email: "dana@harbor.test", role: "attorney" }]),
      ),
      http.get("*/api/admin/mcp/users/3/credentials", () =>
        HttpResponse.json({ credentials: [{ id: 8, name: "Dana laptop", is_active: true }] }),
      ),
    );
    renderView();
    await userEvent.click(await screen.findByRole("button", { name: "Firms & Users" }));
    await userEvent.click(
      await screen.findByRole("button", { name: "API keys for dana@harbor.test" }),
    );
    expect(await screen.findByText("Managing keys for dana@harbor.test")).toBeVisible();
    expect(await screen.findByText("Dana laptop")).toBeVisible();
    expect(screen.getByLabelText("New API key label")).toHaveValue(
      "dana@harbor.test — local agent",
    );
    expect(screen.getByRole("button", { name: "All Controls" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    expect(scrolled).toHaveBeenCalled();
  });

  it("deactivating a user whose keys are shown reads them again, since the service revoked them", async () => {
    backend();
    let revoked = false;
    server.use(
      http.get("*/api/access/users", () =>
        HttpResponse.json([
          { id: "3", email: "dana@harbor.test", role: "attorney", is_active: true },
        ]),
      ),
      http.patch("*/api/access/users/3", () => {
        revoked = true;
        return HttpResponse.json({ id: "3", is_active: false });
      }),
      http.get("*/api/admin/mcp/users/3/credentials", () =>
        HttpResponse.json({
          credentials: [{ id: 8, name: "Dana laptop", is_active: !revoked }],
        }),
      ),
    );
    renderView();
    await userEvent.click(
      await screen.findByRole("button", { name: "API keys for dana@harbor.test" }),
    );
    const row = (await screen.findByText("Dana laptop")).closest("tr")!;
    expect(within(row).getByText("Active")).toBeVisible();
    await userEvent.click(
      screen.getByRole("button", { name: "Active: Deactivate dana@harbor.test" }),
    );
    expect(
      await screen.findByRole("button", { name: "Inactive: Activate dana@harbor.test" }),
    ).toHaveTextContent("Inactive");
    await waitFor(() =>
      expect(
        within(screen.getByText("Dana laptop").closest("tr")!).getByText("Revoked"),
      ).toBeVisible(),
    );
  });

  it("refuses a signed-in user who is not an administrator", async () => {
    server.use(...signedInBackend(meRecord({ role: "attorney" })));
    renderView();
    expect(await screen.findByText("Management access required.")).toBeVisible();
  });
});
