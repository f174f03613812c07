import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { caseSideReads, renderWorkspace } from "../../testSupport";

beforeAll(() => server.listen({ onUnhandledRequest: "bypass" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => {
  server.resetHandlers();
  vi.restoreAllMocks();
});
afterAll(() => server.close());

const templates = [
  {
    id: "incident_chronology",
    title: "Incident chronology",
    description: "Loss day to latest treatment",
    category: "investigation",
  },
  { id: "ai_tender", title: "Additional-insured tender", description: "", category: "coverage" },
  { id: "carrier_report", title: "Initial report to the carrier", category: "work_product" },
];

const failedRun = {
  run_id: "run-failed",
  template_id: "incident_chronology",
  status: "failed",
  output: "",
  created_by: "Dana Whitfield",
  started_at: "2026-03-02T10:00:00Z",
  completed_at: null,
  error: "Doc #4 is still being processed — retry when it is done",
};

const completeRun = {
  run_id: "run-done",
  template_id: "carrier_report",
  status: "complete",
  output: "INITIAL REPORT\n\nFacts of the loss.",
  created_by: "system",
  started_at: "2026-03-01T10:00:00Z",
  completed_at: "2026-03-01T10:01:00Z",
  error: null,
};

interface Setup {
  role?: string;
  prefs?: () => Response;
  runs?: () => unknown[];
  puts?: unknown[];
  extra?: Parameters<typeof server.use>;
}

function openModules({ role = "attorney", prefs, runs = () => [], puts = [], extra = [] }: Setup) {
  server.use(
    ...extra,
    http.get("*/api/workflows/templates", () => HttpResponse.json(templates)),
    http.get("*/api/workflows/runs", () => HttpResponse.json(runs())),
    http.put("*/api/me/prefs", async ({ request }) => {
      puts.push(await request.json());
      return HttpResponse.json({});
    }),
    ...(prefs ? [http.get("*/api/me/prefs", prefs)] : []),
    ...signedInBackend(meRecord({ role })),
    ...caseSideReads(),
    http.get("*/api/cases/12", () =>
      HttpResponse.json({
        id: 12,
        county: "Kings",
        documents: [
          { id: 41, filename: "Order on motion.pdf", document_type: "court_order" },
          { id: 42, filename: "Mystery.pdf", document_type: "zzz_unknown" },
        ],
      }),
    ),
  );
  return renderWorkspace("/cases/12?tab=Modules");
}

const card = (title: string) => screen.getByRole("region", { name: title });

describe("ModulesTab", () => {
  it("lists documents by family and offers coverage templates only in Drafts & Deliverables", async () => {
    openModules({});
    const motion = await screen.findByRole("region", { name: "Motion Practice" });
    expect(within(motion).getByText("2 documents")).toBeInTheDocument();
    expect(within(motion).getByRole("button", { name: "Order on motion.pdf" })).toBeVisible();
    expect(within(motion).getByRole("button", { name: "Mystery.pdf" })).toBeVisible();
    expect(within(card("Discovery")).getByText("No documents in this module yet.")).toBeVisible();

    const deliverables = card("Drafts & Deliverables");
    await within(deliverables).findByRole("button", { name: "Additional-insured tender" });
    expect(
      within(card("Investigation")).getByRole("button", { name: "Incident chronology" }),
    ).toHaveAttribute("title", "Loss day to latest treatment");
    for (const other of ["Investigation", "Discovery", "Motion Practice"]) {
      expect(within(card(other)).queryByText("Additional-insured tender")).toBeNull();
    }
    expect(within(deliverables).getByRole("link", { name: "Portfolio reports" })).toHaveAttribute(
      "href",
      "/reports",
    );
  });

  it("hides Discovery into the Hidden row, re-reading the preferences before each write", async () => {
    const puts: unknown[] = [];
    let stored: Record<string, unknown> = { theme: "dark", case_modules: { collapsed: {} } };
    let reads = 0;
    openModules({
      puts,
      prefs: () => {
        reads += 1;
        return HttpResponse.json(stored);
      },
    });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Hide Discovery" }));
    expect(screen.queryByRole("region", { name: "Discovery" })).toBeNull();
    const show = screen.getByRole("button", { name: "Show Discovery" });
    expect(show).toHaveTextContent("Discovery +");
    await waitFor(() => expect(puts).toHaveLength(1));
    expect(reads).toBe(2);
    expect(puts[0]).toEqual({
      theme: "dark",
      case_modules: { collapsed: {}, hidden: { discovery: true } },
    });

    // Another view changes the theme meanwhile; the next write keeps it.
    stored = { ...(puts[0] as object), theme: "scotus" };
    await user.click(show);
    await waitFor(() => expect(puts).toHaveLength(2));
    expect(puts[1]).toEqual({ theme: "scotus", case_modules: { collapsed: {}, hidden: {} } });
    expect(await screen.findByRole("region", { name: "Discovery" })).toBeVisible();
  });

  it("after a failed preferences read, hides and collapses on the page but writes nothing", async () => {
    const puts: unknown[] = [];
    openModules({ puts, prefs: () => HttpResponse.json({}, { status: 500 }) });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Hide Discovery" }));
    await user.click(screen.getByRole("button", { name: "Collapse Investigation" }));
    expect(screen.getByRole("button", { name: "Show Discovery" })).toBeVisible();
    expect(screen.getByRole("button", { name: "Expand Investigation" })).toBeVisible();
    expect(within(card("Investigation")).queryByText("Incident chronology")).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(puts).toEqual([]);
  });

  it("follows a run through its stages to failure, then offers Retry in the history", async () => {
    const statuses = [
      { status: "running", stage: "drafting_document", drafter: "the local drafter" },
      { status: "failed", stage: "fetching_facts", error: failedRun.error },
    ];
    let started = false;
    openModules({
      runs: () => (started && statuses.length === 0 ? [failedRun] : []),
      extra: [
        http.post("*/api/workflows/templates/incident_chronology/run", async ({ request }) => {
          expect(await request.json()).toEqual({ inputs: { case_id: 12 } });
          started = true;
          return HttpResponse.json({ run_id: "run-failed", status: "queued" });
        }),
        http.get("*/api/workflows/runs/run-failed/status", () =>
          HttpResponse.json(statuses.shift() ?? { status: "failed" }),
        ),
      ],
    });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Incident chronology" }));
    expect(
      await screen.findByText("Step 3: Drafting document with the local drafter..."),
    ).toBeVisible();
    expect(screen.getByRole("button", { name: "Initial report to the carrier" })).toBeDisabled();
    expect(
      await screen.findByText("Incident chronology failed", {}, { timeout: 4000 }),
    ).toBeVisible();
    expect(screen.getByText(failedRun.error)).toBeVisible();
    const history = card("Drafts & Deliverables");
    expect(await within(history).findByRole("button", { name: "Retry" })).toBeEnabled();
    expect(within(history).getByRole("button", { name: "Remove run from history" })).toBeVisible();
    expect(screen.getByRole("button", { name: "Incident chronology" })).toBeEnabled();
  });

  it.each([
    [503, {}, "Workflow run storage isn’t provisioned in this environment yet."],
    [
      422,
      { detail: "inputs.case_id must be a positive whole number." },
      "inputs.case_id must be a positive whole number.",
    ],
    [500, {}, "Run workflow error: 500"],
  ])(
    "tells why a run could not start (%d) and offers the template again",
    async (status, body, text) => {
      openModules({
        extra: [
          http.post("*/api/workflows/templates/incident_chronology/run", () =>
            HttpResponse.json(body, { status }),
          ),
        ],
      });
      await userEvent
        .setup()
        .click(await screen.findByRole("button", { name: "Incident chronology" }));
      expect(await screen.findByText(text)).toBeVisible();
      expect(screen.getByRole("button", { name: "Incident chronology" })).toBeEnabled();
    },
  );

  it("keeps following a run through a failed status read", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    let reads = 0;
    openModules({
      extra: [
        http.post("*/api/workflows/templates/incident_chronology/run", () =>
          HttpResponse.json({ run_id: "run-1", status: "queued" }),
        ),
        http.get("*/api/workflows/runs/run-1/status", () =>
          reads++ === 0
            ? HttpResponse.json({ detail: "busy" }, { status: 500 })
            : HttpResponse.json({ status: "complete" }),
        ),
      ],
    });
    await userEvent
      .setup()
      .click(await screen.findByRole("button", { name: "Incident chronology" }));
    expect(
      await screen.findByText("Incident chronology complete", {}, { timeout: 4000 }),
    ).toBeVisible();
    expect(error).toHaveBeenCalledWith("Error polling workflow run status:", expect.anything());
  });

  it("follows a retry that is still running instead of calling it complete", async () => {
    let settled = false;
    let reads = 0;
    openModules({
      runs: () => [settled ? { ...failedRun, status: "complete", output: "Draft" } : failedRun],
      extra: [
        http.post("*/api/workflows/runs/run-failed/retry", () =>
          HttpResponse.json({ ...failedRun, status: "running", stage: "searching_caselaw" }),
        ),
        http.get("*/api/workflows/runs/run-failed/status", () => {
          if (reads++ === 0) {
            return HttpResponse.json({ status: "running", stage: "searching_caselaw" });
          }
          settled = true;
          return HttpResponse.json({ status: "complete", stage: "drafting_document" });
        }),
      ],
    });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Retry" }));
    expect(await screen.findByText("Step 2: Indexing Appellate Precedents...")).toBeVisible();
    expect(screen.queryByText("Workflow re-run complete")).toBeNull();
    expect(
      await screen.findByText("Incident chronology complete", {}, { timeout: 4000 }),
    ).toBeVisible();
    expect(await screen.findByRole("button", { name: "Download" })).toBeVisible();
    expect(screen.queryByText("Workflow re-run complete")).toBeNull();
  });

  it.each([
    ["failed", "Retry failed"],
    ["complete", "Workflow re-run complete"],
  ])("toasts a retry that answers %s", async (status, toastText) => {
    openModules({
      runs: () => [failedRun],
      extra: [
        http.post("*/api/workflows/runs/run-failed/retry", () =>
          HttpResponse.json({ ...failedRun, status }),
        ),
      ],
    });
    await userEvent.setup().click(await screen.findByRole("button", { name: "Retry" }));
    expect(await screen.findByText(toastText)).toBeVisible();
  });

  it("shows a viewer the modules and downloads only", async () => {
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => {});
    URL.createObjectURL = vi.fn(() => "blob:draft");
    URL.revokeObjectURL = vi.fn();
    openModules({
      role: "viewer",
      runs: () => [completeRun, failedRun],
      extra: [
        http.get("*/api/workflows/runs/run-done/download", () =>
          HttpResponse.arrayBuffer(new Uint8Array([0x50, 0x4b]).buffer),
        ),
      ],
    });
    const deliverables = await screen.findByRole("region", { name: "Drafts & Deliverables" });
    const download = await within(deliverables).findByRole("button", { name: "Download" });
    expect(
      screen.queryByRole("button", {
        name: /^(Hide|Collapse|Expand) (Investigation|Discovery|Motion Practice|Drafts)/,
      }),
    ).toBeNull();
    expect(screen.queryByText("Workflows")).toBeNull();
    expect(screen.queryByRole("button", { name: "Retry" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Remove run from history" })).toBeNull();
    expect(screen.queryByRole("link", { name: "Portfolio reports" })).toBeNull();

    await userEvent.setup().click(download);
    await waitFor(() => expect(click).toHaveBeenCalled());
    expect((click.mock.contexts[0] as HTMLAnchorElement).download).toBe(
      "Initial report to the carrier_Run_run-done.docx",
    );
  });

  it("opens a complete run's output in a modal that Escape closes, giving focus back", async () => {
    openModules({ runs: () => [completeRun] });
    const user = userEvent.setup();
    const open = await screen.findByRole("button", {
      name: /Initial report to the carrier Complete/,
    });
    expect(screen.queryByText("· system")).toBeNull();
    await user.click(open);
    const dialog = screen.getByRole("dialog", { name: "Initial report to the carrier" });
    expect(within(dialog).getByText(/Facts of the loss\./)).toBeVisible();
    expect(within(dialog).getByRole("button", { name: "Close" })).toHaveFocus();
    expect(
      within(dialog).getByText(
        "Draft work product generated by Tarsel. Not attorney-reviewed — verify against sources.",
      ),
    ).toBeVisible();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(open).toHaveFocus();
  });

  it("removes a run from the history", async () => {
    let removed = false;
    openModules({
      runs: () => [completeRun],
      extra: [
        http.delete("*/api/workflows/runs/run-done", () => {
          removed = true;
          return new HttpResponse(null, { status: 204 });
        }),
      ],
    });
    await userEvent
      .setup()
      .click(await screen.findByRole("button", { name: "Remove run from history" }));
    expect(
      await screen.findByText(
        "No workflow runs yet. Run a workflow from a module to start the timeline.",
      ),
    ).toBeVisible();
    expect(removed).toBe(true);
  });

  it.each([
    [503, "Run history isn’t provisioned in this environment yet."],
    [500, "History store down"],
  ])("explains a history read that fails with %d", async (status, text) => {
    openModules({
      extra: [
        http.get("*/api/workflows/runs", () =>
          HttpResponse.json(status === 503 ? {} : { detail: text }, { status }),
        ),
      ],
    });
    expect(await screen.findByText(text)).toBeVisible();
  });
});
