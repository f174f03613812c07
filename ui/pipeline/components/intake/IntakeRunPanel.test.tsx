import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse, type JsonBodyType } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { IntakeRunPanel } from "./IntakeRunPanel";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  // Fake clocks that still run: the 5-second rhythm can be jumped over, everything else flows.
  vi.useFakeTimers({ shouldAdvanceTime: true });
});
afterEach(() => {
  vi.useRealTimers();
  server.resetHandlers();
});
afterAll(() => server.close());

const MANIFEST = {
  file_count: 14,
  total_bytes: 10_485_760,
  supported_count: 11,
  unsupported: [{ name: "clip.mov" }],
  oversized: [],
  scope: {
    complexity: "medium",
    estimated_minutes_low: 4,
    estimated_minutes_high: 9,
    ocr_likely_docs: 3,
    complexity_factors: ["Three scanned faxes"],
    risk_flags: [
      { level: "warning", message: "One file is password-protected" },
      { level: "info", message: "Two e-mails carry attachments" },
    ],
  },
  by_type: [{ category: "medical records", count: 1, bytes: 1536 }],
  duplicate_candidates: [{ name: "a.pdf" }, { name: "b.pdf" }],
  estimate: {
    extractable_docs: 11,
    internal_cost_usd: 1.5,
    client_price_usd: 4.125,
    margin_multiplier: 2.75,
    assumptions: ["Every page is read once"],
  },
};

interface Backend {
  bodies: { path: string; body: Record<string, unknown> }[];
  polls: string[];
}

/**
 * The intake endpoints: the manifest and run answers given, then each status poll takes the next
 * of `statuses` (a number answers with that HTTP status), repeating the last one.
 */
function backend({
  run = { status: "started", workflow_id: "intake-7" },
  statuses = ["RUNNING"],
  manifest = MANIFEST,
}: {
  run?: JsonBodyType;
  statuses?: (string | number | Record<string, unknown>)[];
  manifest?: JsonBodyType;
} = {}): Backend {
  const seen: Backend = { bodies: [], polls: [] };
  server.use(
    ...signedInBackend(),
    http.get("*/api/pipeline/intake/sources", () => new HttpResponse(null, { status: 404 })),
    http.get("*/api/cases", () =>
      HttpResponse.json([
        { id: 3, case_caption: "RUIZ v. HARBOR BUILDERS" },
        { id: 8, claimant_name: "Lena Ortiz" },
      ]),
    ),
    http.post("*/api/pipeline/intake/manifest", async ({ request }) => {
      seen.bodies.push({
        path: "manifest",
        body: (await request.json()) as Record<string, unknown>,
      });
      return HttpResponse.json(manifest);
    }),
    http.post("*/api/pipeline/intake/run", async ({ request }) => {
      seen.bodies.push({ path: "run", body: (await request.json()) as Record<string, unknown> });
      return HttpResponse.json(run);
    }),
    http.get("*/api/pipeline/intake/run/:id", ({ params }) => {
      const next = statuses[Math.min(seen.polls.length, statuses.length - 1)];
      seen.polls.push(String(params.id));
      if (typeof next === "number") return HttpResponse.json({ detail: "down" }, { status: next });
      return HttpResponse.json(typeof next === "string" ? { status: next } : next);
    }),
  );
  return seen;
}

const user = () => userEvent.setup({ advanceTimers: vi.advanceTimersByTime });

async function previewAndRun(u: ReturnType<typeof user>, folder = "1AbC-_9") {
  await u.type(screen.getByLabelText("Folder link or ID"), folder);
  await u.click(screen.getByRole("button", { name: "Preview folder" }));
  await u.click(await screen.findByRole("button", { name: "Run pipeline" }));
}

/** Lets the poll rhythm run for `ms` of fake time. */
const elapse = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

const badge = () => screen.getByRole("status").querySelector("[data-tone]") as HTMLElement;

describe("IntakeRunPanel locked to a case", () => {
  it("offers no new case, sends the case in both requests and shows the whole manifest", async () => {
    const seen = backend({ statuses: ["COMPLETED"] });
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} embedded />);
    expect(screen.getByRole("heading", { name: "Add a folder to this case" })).toBeVisible();
    expect(screen.getByText("TAR-12 · Current case")).toBeVisible();
    expect(screen.queryByRole("button", { name: "New case" })).toBeNull();
    expect(screen.getByRole("option", { name: "Google Drive" })).toBeVisible();

    await u.type(
      screen.getByLabelText("Folder link or ID"),
      "https://drive.google.com/drive/folders/1AbC-_9?usp=sharing",
    );
    expect(screen.getByText("1AbC-_9")).toBeVisible();
    await u.click(screen.getByRole("button", { name: "Preview folder" }));

    const tiles = within(await screen.findByLabelText("Folder contents"));
    expect(tiles.getByText("10 MB")).toBeVisible();
    expect(tiles.getByText("Unsupported").nextSibling).toHaveClass("text-partial");
    expect(tiles.getByText("Oversized").nextSibling).not.toHaveClass("text-denied");
    expect(screen.getByText("medium complexity")).toHaveClass("text-partial");
    expect(screen.getByText("~4–9 min")).toBeVisible();
    expect(screen.getByText("3 docs")).toBeVisible();
    expect(screen.getByText("One file is password-protected")).toHaveClass("text-partial");
    expect(screen.getByText("Medical Records")).toBeVisible();
    expect(screen.getByText("1 file · 1.5 KB")).toBeVisible();
    expect(screen.getByText("2 possible duplicates already in this case")).toBeVisible();
    expect(screen.getByText("Client price (×2.75)")).toBeVisible();
    expect(screen.getByText("$4.13")).toBeVisible();
    expect(screen.getByText("$1.50")).toBeVisible();

    await u.click(screen.getByRole("button", { name: "Run pipeline" }));
    expect(await screen.findByText("Pipeline run enqueued.")).toBeVisible();
    await waitFor(() => expect(badge()).toHaveTextContent("COMPLETED"));
    expect(badge()).toHaveAttribute("data-tone", "success");
    expect(seen.bodies).toEqual([
      {
        path: "manifest",
        body: {
          source: "google_drive",
          folder_ref: "1AbC-_9",
          case_id: 12,
          margin_multiplier: null,
        },
      },
      {
        path: "run",
        body: {
          source: "google_drive",
          folder_ref: "1AbC-_9",
          claimant_name: null,
          case_id: 12,
          with_briefing: false,
          model: null,
        },
      },
    ]);
  });
});

describe("IntakeRunPanel run polling", () => {
  it.each([
    "COMPLETED",
    "FAILED",
    "CANCELED",
    "CANCELLED",
    "TERMINATED",
    "TIMED_OUT",
    "CONTINUED_AS_NEW",
  ])("polls every 5 s and stops at %s", async (terminal) => {
    const seen = backend({ statuses: ["RUNNING", "RUNNING", terminal] });
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} />);
    await previewAndRun(u);
    // The first read goes out at once, without waiting for the rhythm.
    await waitFor(() => expect(seen.polls).toHaveLength(1));
    await waitFor(() => expect(badge()).toHaveTextContent("RUNNING"));
    expect(badge()).toHaveAttribute("data-tone", "accent");
    await elapse(5_000);
    expect(seen.polls).toHaveLength(2);
    await elapse(5_000);
    expect(seen.polls).toHaveLength(3);
    await waitFor(() => expect(badge()).toHaveTextContent(terminal));
    expect(badge()).toHaveAttribute("data-tone", terminal === "COMPLETED" ? "success" : "failure");
    await elapse(20_000);
    expect(seen.polls).toHaveLength(3);
    expect(seen.polls.every((id) => id === "intake-7")).toBe(true);
  });

  it("keeps its rhythm through a failed read and keeps the last status shown", async () => {
    const seen = backend({ statuses: ["RUNNING", 502, "RUNNING", "COMPLETED"] });
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} />);
    await previewAndRun(u);
    await waitFor(() => expect(badge()).toHaveTextContent("RUNNING"));
    await elapse(5_000);
    expect(seen.polls).toHaveLength(2);
    expect(badge()).toHaveTextContent("RUNNING");
    expect(screen.queryByRole("alert")).toBeNull();
    await elapse(5_000);
    await elapse(5_000);
    await waitFor(() => expect(badge()).toHaveTextContent("COMPLETED"));
    expect(seen.polls).toHaveLength(4);
  });

  it("follows a run that was already in progress, with its note and progress", async () => {
    const seen = backend({
      run: {
        status: "already_running",
        workflow_id: "intake/older run",
        note: "Started 4 min ago",
      },
      statuses: [{ status: "RUNNING", counts: { total: 40, processed: 12, failed: 1 } }],
    });
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} />);
    await previewAndRun(u);
    expect(await screen.findByText("This run was already in progress.")).toBeVisible();
    expect(screen.getByText("Started 4 min ago")).toBeVisible();
    expect(screen.getByText("intake/older run")).toBeVisible();
    expect(await screen.findByText("12 of 40 files processed · 1 failed")).toBeVisible();
    await elapse(5_000);
    expect(seen.polls).toEqual(["intake/older run", "intake/older run"]);
  });

  it("stops following the old run when a new preview starts over", async () => {
    const seen = backend();
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} />);
    await previewAndRun(u);
    await waitFor(() => expect(seen.polls).toHaveLength(1));
    await u.click(screen.getByRole("button", { name: "Preview folder" }));
    expect(await screen.findByRole("button", { name: "Run pipeline" })).toBeVisible();
    expect(screen.queryByText("Pipeline run enqueued.")).toBeNull();
    await elapse(15_000);
    expect(seen.polls).toHaveLength(1);
  });
});

describe("IntakeRunPanel targets and failures", () => {
  it("runs a new case only with a claimant name, sent trimmed", async () => {
    const seen = backend();
    const u = user();
    renderWithQuery(<IntakeRunPanel />);
    expect(screen.getByRole("heading", { name: "Run a case from a folder" })).toBeVisible();
    await u.type(screen.getByLabelText("Folder link or ID"), "  XyZ_1 ");
    await u.click(screen.getByRole("button", { name: "Preview folder" }));
    const run = await screen.findByRole("button", { name: "Run pipeline" });
    expect(run).toBeDisabled();
    expect(screen.getByText("Enter a claimant name to run.")).toBeVisible();
    await u.type(screen.getByLabelText("Claimant name"), "  Maria Delgado ");
    await u.click(run);
    await screen.findByText("Pipeline run enqueued.");
    expect(
      seen.bodies.map((b) => [b.body.folder_ref, b.body.case_id, b.body.claimant_name]),
    ).toEqual([
      ["XyZ_1", null, undefined],
      ["XyZ_1", null, "Maria Delgado"],
    ]);
  });

  it("reads the case list again once the new case exists and again when the run ends", async () => {
    backend({ statuses: ["RUNNING", "COMPLETED"] });
    let caseReads = 0;
    server.use(
      http.get("*/api/cases", () => {
        caseReads += 1;
        return HttpResponse.json([]);
      }),
    );
    const u = user();
    renderWithQuery(<IntakeRunPanel />);
    await u.type(screen.getByLabelText("Folder link or ID"), "F1");
    await u.type(screen.getByLabelText("Claimant name"), "Maria Delgado");
    await u.click(screen.getByRole("button", { name: "Preview folder" }));
    await u.click(await screen.findByRole("button", { name: "Run pipeline" }));
    await waitFor(() => expect(badge()).toHaveTextContent("RUNNING"));
    await waitFor(() => expect(caseReads).toBe(2));
    await elapse(5_000);
    await waitFor(() => expect(badge()).toHaveTextContent("COMPLETED"));
    await waitFor(() => expect(caseReads).toBe(3));
  });

  it("resumes a chosen case, named by caption or claimant", async () => {
    const seen = backend();
    const u = user();
    renderWithQuery(<IntakeRunPanel />);
    await u.click(screen.getByRole("button", { name: "Existing case" }));
    const select = screen.getByRole("combobox", { name: "Existing case" });
    await screen.findByRole("option", { name: "TAR-8 · Lena Ortiz" });
    expect(
      within(select)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual([
      "Select a case to resume…",
      "TAR-3 · Ruiz v. Harbor Builders",
      "TAR-8 · Lena Ortiz",
    ]);
    await u.type(screen.getByLabelText("Folder link or ID"), "F1");
    await u.click(screen.getByRole("button", { name: "Preview folder" }));
    expect(await screen.findByText("Select a case to run.")).toBeVisible();
    await u.selectOptions(select, "8");
    await u.click(screen.getByRole("button", { name: "Run pipeline" }));
    await screen.findByText("Pipeline run enqueued.");
    expect(seen.bodies.map((b) => b.body.case_id)).toEqual([null, 8]);
  });

  it("offers the service's sources and sends the chosen one with its folder as typed", async () => {
    const seen = backend();
    server.use(
      http.get("*/api/pipeline/intake/sources", () =>
        HttpResponse.json([
          {
            source: "google_drive",
            label: "Google Drive",
            enabled: false,
            reason: "Google Drive is not configured on this service.",
          },
          {
            source: "local_folder",
            label: "Server folder",
            enabled: true,
            folders: ["castillo-2024", "ortiz"],
          },
        ]),
      ),
    );
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} />);
    const select = screen.getByLabelText("Source");
    await screen.findByRole("option", { name: "Server folder" });
    expect(screen.getByRole("option", { name: "Google Drive" })).toBeDisabled();
    expect(screen.getByText("Google Drive is not configured on this service.")).toBeVisible();
    await u.selectOptions(select, "local_folder");
    const folder = screen.getByLabelText("Folder link or ID");
    expect(folder).toHaveAttribute("placeholder", "Folder name, e.g. castillo-2024");
    await u.type(folder, "ortiz/folders/x1");
    expect(screen.queryByText("Folder ID:", { exact: false })).toBeNull();
    await u.click(screen.getByRole("button", { name: "Preview folder" }));
    await u.click(await screen.findByRole("button", { name: "Run pipeline" }));
    await screen.findByText("Pipeline run enqueued.");
    expect(seen.bodies.map((b) => [b.body.source, b.body.folder_ref])).toEqual([
      ["local_folder", "ortiz/folders/x1"],
      ["local_folder", "ortiz/folders/x1"],
    ]);
  });

  it("shows preview and start failures humanised, keeping the manifest after a failed start", async () => {
    backend();
    server.use(
      http.post("*/api/pipeline/intake/manifest", () => HttpResponse.json({}, { status: 404 })),
    );
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} />);
    await u.type(screen.getByLabelText("Folder link or ID"), "F1");
    await u.click(screen.getByRole("button", { name: "Preview folder" }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(
      "This item could no longer be found — it may have already been processed.",
    );
    expect(within(alert).getByText("Manifest error: 404")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Run pipeline" })).toBeNull();

    server.use(
      http.post("*/api/pipeline/intake/manifest", () => HttpResponse.json(MANIFEST)),
      http.post("*/api/pipeline/intake/run", () =>
        HttpResponse.json(
          { detail: "Forbidden: the Drive folder is not shared with the service" },
          { status: 403 },
        ),
      ),
    );
    await u.click(screen.getByRole("button", { name: "Preview folder" }));
    await u.click(await screen.findByRole("button", { name: "Run pipeline" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "You do not have permission to perform this action.",
    );
    expect(screen.getByText("2 possible duplicates already in this case")).toBeVisible();
    expect(screen.getByRole("button", { name: "Run pipeline" })).toBeEnabled();
  });

  it("sends one preview while one is running", async () => {
    const seen = backend();
    let release = () => {};
    server.use(
      http.post("*/api/pipeline/intake/manifest", async () => {
        seen.bodies.push({ path: "manifest", body: {} });
        await new Promise<void>((resolve) => (release = resolve));
        return HttpResponse.json(MANIFEST);
      }),
    );
    const u = user();
    renderWithQuery(<IntakeRunPanel lockedCaseId={12} />);
    await u.type(screen.getByLabelText("Folder link or ID"), "F1");
    const button = screen.getByRole("button", { name: "Preview folder" });
    await u.click(button);
    expect(await screen.findByRole("button", { name: "Previewing…" })).toBeDisabled();
    await u.click(screen.getByRole("button", { name: "Previewing…" }));
    release();
    expect(await screen.findByRole("button", { name: "Run pipeline" })).toBeVisible();
    expect(seen.bodies.filter((b) => b.path === "manifest")).toHaveLength(1);
  });
});
