import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse, type JsonBodyType } from "msw";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { queryKeys } from "@/core/queryKeys";
import { saveSession } from "@/core/session/sessionStore";
import { signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import * as rules from "../../utils/reviewQueue";
import { ClassificationCleanupPanel } from "./ClassificationCleanupPanel";
import { IntakeHoldsPanel } from "./IntakeHoldsPanel";
import { OcrReviewPanel } from "./OcrReviewPanel";

// Each held row and each review card asks these once per render: they count the renders.
vi.mock("../../utils/reviewQueue", async (importOriginal) => {
  const actual = await importOriginal<typeof rules>();
  return {
    ...actual,
    stagingStatusTone: vi.fn(actual.stagingStatusTone),
    reviewItemType: vi.fn(actual.reviewItemType),
  };
});

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const CASES = [
  { id: 3, claimant_name: "Ana Ruiz", case_caption: "RUIZ v. HARBOR" },
  { id: 8, case_caption: "ORTIZ v. KESTREL" },
  { id: 11 },
];

function stagingBackend(rows: JsonBodyType) {
  const calls: string[] = [];
  server.use(
    ...signedInBackend(),
    http.get("*/api/cases", () => HttpResponse.json(CASES)),
    http.get("*/api/pipeline/staging", () => {
      calls.push("list");
      return HttpResponse.json(rows);
    }),
    http.get("*/api/pipeline/queue", () => HttpResponse.json([])),
    http.get("*/api/pipeline/queue/stats", () => HttpResponse.json({})),
    http.post("*/api/pipeline/staging/:id/:action", async ({ params, request }) => {
      const text = await request.text();
      calls.push(`${String(params.action)} ${String(params.id)}${text ? ` ${text}` : ""}`);
      return HttpResponse.json({ ok: true });
    }),
  );
  return calls;
}

const held = (intake_id: number, fields: Record<string, unknown> = {}) => ({
  intake_id,
  filename: `scan-${intake_id}.pdf`,
  staging_status: "pending",
  confidence: 0.92,
  created_at: "2026-12-30T14:05:00Z",
  ...fields,
});

const rowOf = (name: string) => screen.getByText(name).closest("tr") as HTMLElement;

describe("IntakeHoldsPanel", () => {
  it.each<[string, JsonBodyType, string]>([
    ["an empty list", [], "No files staged for review"],
    ["a non-list body", { rows: [] }, "No files staged for review"],
    ["a failed read", 500, "Error: Staging error: 500"],
  ])("shows %s", async (_what, rows, text) => {
    stagingBackend(rows);
    if (rows === 500) {
      server.use(
        http.get("*/api/pipeline/staging", () =>
          HttpResponse.json({ detail: "ignored" }, { status: 500 }),
        ),
      );
    }
    renderWithQuery(<IntakeHoldsPanel />);
    expect(await screen.findByText(text)).toBeVisible();
  });

  it("rejects a selection one after another and reports the one that failed", async () => {
    const calls = stagingBackend([held(1), held(2), held(3)]);
    server.use(
      http.post("*/api/pipeline/staging/2/reject", () => {
        calls.push("reject 2");
        return HttpResponse.json({ detail: "Intake #2 was already filed" }, { status: 409 });
      }),
    );
    renderWithQuery(<IntakeHoldsPanel />);
    await userEvent.click(await screen.findByRole("checkbox", { name: "Select scan-1.pdf" }));
    expect(screen.getByText("1 file selected")).toBeVisible();
    await userEvent.click(screen.getByRole("checkbox", { name: "Select all staged files" }));
    expect(screen.getByText("3 files selected")).toBeVisible();
    // Rejecting discards the files: the first press only arms it.
    await userEvent.click(screen.getByRole("button", { name: "Reject selected (3)" }));
    expect(calls.filter((c) => c.startsWith("reject"))).toEqual([]);
    await userEvent.click(screen.getByRole("button", { name: "Confirm reject (3)" }));

    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Rejected 2 of 3 — 1 failed.");
    expect(within(alert).getByText("intake #2: Intake #2 was already filed")).toBeInTheDocument();
    expect(calls.filter((c) => c.startsWith("reject"))).toEqual([
      "reject 1",
      "reject 2",
      "reject 3",
    ]);
    expect(screen.queryByText(/selected/)).toBeNull();
    expect(screen.getByRole("checkbox", { name: "Select all staged files" })).not.toBeChecked();
  });

  it("reports a rejected selection that all went through", async () => {
    stagingBackend([held(1), held(2)]);
    renderWithQuery(<IntakeHoldsPanel />);
    await userEvent.click(await screen.findByRole("checkbox", { name: "Select all staged files" }));
    await userEvent.click(screen.getByRole("button", { name: "Reject selected (2)" }));
    await userEvent.click(screen.getByRole("button", { name: "Confirm reject (2)" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Rejected 2 staged files.");
  });

  it("offers Approve without a case match and shows the service's refusal humanised", async () => {
    stagingBackend([held(4, { confidence: null, filename: null })]);
    server.use(
      http.post("*/api/pipeline/staging/4/approve", () =>
        HttpResponse.json({ detail: "Intake #4 has no matched case (409)" }, { status: 409 }),
      ),
    );
    renderWithQuery(<IntakeHoldsPanel />);
    await screen.findByText("Intake #4");
    const row = rowOf("Intake #4");
    expect(within(row).getByRole("checkbox", { name: "Select intake #4" })).toBeVisible();
    expect(within(row).getAllByRole("cell")[3]).toHaveTextContent("—");
    await userEvent.click(within(row).getByRole("button", { name: "Approve" }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(
      "Approve failed for intake #4: This item changed since the page loaded. Refresh and try again.",
    );
    expect(within(alert).getByText("Intake #4 has no matched case (409)")).toBeInTheDocument();
  });

  it("rejects one file on a second press of the same row", async () => {
    const calls = stagingBackend([held(1), held(2)]);
    renderWithQuery(<IntakeHoldsPanel />);
    await screen.findByText("scan-1.pdf");
    await userEvent.click(within(rowOf("scan-1.pdf")).getByRole("button", { name: "Reject" }));
    // Arming another row moves the arm; nothing is sent until the same row is pressed again.
    await userEvent.click(within(rowOf("scan-2.pdf")).getByRole("button", { name: "Reject" }));
    expect(within(rowOf("scan-1.pdf")).getByRole("button", { name: "Reject" })).toBeVisible();
    await userEvent.click(
      within(rowOf("scan-2.pdf")).getByRole("button", { name: "Confirm reject" }),
    );
    expect(await screen.findByRole("status")).toHaveTextContent("Intake #2 rejected.");
    expect(calls.filter((c) => c.startsWith("reject"))).toEqual(["reject 2"]);
  });

  it("reassigns to a visible case, and keeps the selector open when that fails", async () => {
    const calls = stagingBackend([held(5), held(6)]);
    renderWithQuery(<IntakeHoldsPanel />);
    await screen.findByText("scan-5.pdf");
    await userEvent.click(within(rowOf("scan-5.pdf")).getByRole("button", { name: "Reassign" }));
    const select = screen.getByRole("combobox", { name: "Reassign to case" });
    await within(select).findByRole("option", { name: "Ana Ruiz" });
    expect(
      within(select)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Select case…", "Ana Ruiz", "Ortiz v. Kestrel", "Case #11"]);
    const confirm = screen.getByRole("button", { name: "Confirm" });
    expect(confirm).toBeDisabled();
    await userEvent.selectOptions(select, "8");
    await userEvent.click(confirm);
    expect(await screen.findByRole("status")).toHaveTextContent(
      "Intake #5 reassigned to case #8 and filed.",
    );
    expect(calls).toContain('reassign 5 {"case_id":8}');
    expect(screen.queryByRole("combobox", { name: "Reassign to case" })).toBeNull();

    server.use(
      http.post("*/api/pipeline/staging/6/reassign", () =>
        HttpResponse.json({ detail: "Case not found" }, { status: 404 }),
      ),
    );
    await userEvent.click(within(rowOf("scan-6.pdf")).getByRole("button", { name: "Reassign" }));
    await userEvent.selectOptions(screen.getByRole("combobox", { name: "Reassign to case" }), "3");
    await userEvent.click(screen.getByRole("button", { name: "Confirm" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Reassign failed for intake #6: This item could no longer be found — it may have already been processed.",
    );
    expect(screen.getByRole("combobox", { name: "Reassign to case" })).toHaveValue("3");
  });

  it("renders no unchanged row again when a refetch returns the same rows", async () => {
    let rows = [held(1), held(2), held(3)];
    stagingBackend([]);
    server.use(http.get("*/api/pipeline/staging", () => HttpResponse.json(rows)));
    const { client } = renderWithQuery(<IntakeHoldsPanel />);
    expect(await screen.findByText("scan-3.pdf")).toBeVisible();
    await waitFor(() => expect(client.isFetching()).toBe(0));
    const renders = vi.mocked(rules.stagingStatusTone);
    renders.mockClear();

    await client.refetchQueries({ queryKey: queryKeys.pipelineStaging() });
    expect(renders).not.toHaveBeenCalled();

    rows = [held(1), held(2, { staging_status: "approved" }), held(3)];
    await client.refetchQueries({ queryKey: queryKeys.pipelineStaging() });
    await waitFor(() => expect(within(rowOf("scan-2.pdf")).getByText("approved")).toBeVisible());
    expect(renders.mock.calls).toEqual([["approved"]]);
  });
});

function reviewBackend(items: JsonBodyType) {
  const calls: string[] = [];
  server.use(
    ...signedInBackend(),
    http.get("*/api/pipeline/review", ({ request }) => {
      calls.push(`list ${new URL(request.url).search}`);
      return HttpResponse.json(items);
    }),
    http.get("*/api/pipeline/queue/stats", () => HttpResponse.json({})),
    http.patch("*/api/pipeline/review/:id", async ({ params, request }) => {
      calls.push(`review ${String(params.id)} ${await request.text()}`);
      return HttpResponse.json({ decision: "approved" });
    }),
    http.get("*/api/pipeline/document/:id/url", () =>
      HttpResponse.json({ detail: "Document not found" }, { status: 404 }),
    ),
    http.get("*/api/pipeline/document/:id/content", () =>
      HttpResponse.json({ detail: "Document not found" }, { status: 404 }),
    ),
  );
  return calls;
}

const item = (document_id: number, fields: Record<string, unknown> = {}) => ({
  document_id,
  case_id: 4,
  document_type: "complaint",
  operational_state: "complete",
  extraction_summary: `Summary of ${document_id}`,
  ocr_confidence: 0.62,
  classification_confidence: 0.4,
  classification_method: "rule",
  classification_alternatives: [{ document_type: "summons", confidence: 0.7 }],
  ...fields,
});

const cardOf = (id: number) => screen.getByText(`Document #${id}`).closest("li") as HTMLElement;

function renderReview() {
  return renderWithQuery(
    <MemoryRouter initialEntries={["/pipeline"]}>
      <Routes>
        <Route path="/pipeline" element={<OcrReviewPanel />} />
        <Route path="/cases/:id" element={<p>Case page</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

describe("OcrReviewPanel", () => {
  it("shows each item and approves or rejects it, humanising a failure", async () => {
    const calls = reviewBackend([item(5), item(6)]);
    renderReview();
    await screen.findByText("Document #5");
    const card = within(cardOf(5));
    expect(card.getByText("Case 4 · Complaint")).toBeVisible();
    expect(card.getByText("Intelligence current")).toBeVisible();
    expect(card.getByRole("meter")).toHaveAttribute("aria-valuenow", "62");
    expect(calls[0]).toBe("list ?limit=50");

    await userEvent.click(card.getByRole("button", { name: "Approve" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Document #5 approved.");
    expect(calls).toContain('review 5 {"approved":true,"corrections":null}');

    server.use(
      http.patch("*/api/pipeline/review/6", () =>
        HttpResponse.json({ detail: "409 Conflict: decided elsewhere" }, { status: 409 }),
      ),
    );
    await userEvent.click(within(cardOf(6)).getByRole("button", { name: "Reject" }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(
      "Reject failed for document #6: This item changed since the page loaded. Refresh and try again.",
    );
    expect(within(alert).getByText("409 Conflict: decided elsewhere")).toBeInTheDocument();
  });

  it("labels an untyped item unknown and corrects it in the viewer, which then closes", async () => {
    const calls = reviewBackend([
      item(7, { document_type: null, ai_doc_class: null, operational_state: "mystery" }),
    ]);
    server.use(
      http.patch("*/api/pipeline/document/7/type", async ({ request }) => {
        calls.push(`type 7 ${await request.text()}`);
        return HttpResponse.json({ document_id: 7, document_type: "summons" });
      }),
    );
    renderReview();
    await screen.findByText("Document #7");
    const card = within(cardOf(7));
    expect(card.getByText("Case 4 · unknown")).toBeVisible();
    await userEvent.click(card.getByRole("button", { name: "View" }));
    const viewer = await screen.findByRole("dialog");
    expect(within(viewer).getByText("Currently:").parentElement).toHaveTextContent(
      /Currently:\s*unknown/,
    );
    await userEvent.click(within(viewer).getByRole("button", { name: "Correct type" }));
    await userEvent.click(await screen.findByRole("option", { name: /Summons/ }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls).toContain('type 7 {"document_type":"summons","source":"correct"}');
    await waitFor(() => expect(calls.filter((c) => c.startsWith("list"))).toHaveLength(2));
  });

  it("opens the item's case on its Documents tab", async () => {
    reviewBackend([item(5)]);
    renderReview();
    await userEvent.click(await screen.findByRole("button", { name: "Open case" }));
    expect(await screen.findByText("Case page")).toBeVisible();
  });

  it("renders no unchanged card again when a refetch returns the same items", async () => {
    let items = [item(1), item(2)];
    reviewBackend([]);
    server.use(http.get("*/api/pipeline/review", () => HttpResponse.json(items)));
    const { client } = renderReview();
    expect(await screen.findByText("Document #2")).toBeVisible();
    await waitFor(() => expect(client.isFetching()).toBe(0));
    const renders = vi.mocked(rules.reviewItemType);
    renders.mockClear();
    await client.refetchQueries({ queryKey: queryKeys.pipelineReview() });
    expect(renders).not.toHaveBeenCalled();
    items = [item(1), item(2, { document_type: "summons" })];
    await client.refetchQueries({ queryKey: queryKeys.pipelineReview() });
    await waitFor(() => expect(screen.getByText("Case 4 · Summons")).toBeVisible());
    expect(renders.mock.calls.map(([i]) => (i as { document_id: number }).document_id)).toEqual([
      2,
    ]);
  });
});

function cleanupBackend(preview: JsonBodyType, start: JsonBodyType = { queued: 0 }) {
  const calls: string[] = [];
  server.use(
    ...signedInBackend(),
    http.get("*/api/pipeline/review-queue/cleanup-preview", () => {
      calls.push("preview");
      return typeof preview === "number"
        ? HttpResponse.json({}, { status: preview })
        : HttpResponse.json(preview);
    }),
    http.post("*/api/pipeline/review-queue/cleanup", ({ request }) => {
      calls.push(`start ${request.headers.get("content-type")}`);
      return typeof start === "number"
        ? HttpResponse.json({}, { status: start })
        : HttpResponse.json(start);
    }),
    http.get("*/api/pipeline/review", () => HttpResponse.json([])),
    http.get("*/api/pipeline/queue/stats", () => HttpResponse.json({})),
  );
  return calls;
}

describe("ClassificationCleanupPanel", () => {
  it("reads the waiting count again when a review item beside it is decided", async () => {
    let waiting = 2;
    server.use(
      ...signedInBackend(),
      http.get("*/api/pipeline/review", () =>
        HttpResponse.json(waiting === 2 ? [item(5), item(6)] : [item(6)]),
      ),
      http.get("*/api/pipeline/review-queue/cleanup-preview", () =>
        HttpResponse.json({ reclassify: 0, poor_ocr_clear_now: 0, review_queue: waiting }),
      ),
      http.get("*/api/pipeline/queue/stats", () => HttpResponse.json({})),
      http.patch("*/api/pipeline/review/:id", () => {
        waiting = 1;
        return HttpResponse.json({ decision: "approved" });
      }),
    );
    renderWithQuery(
      <MemoryRouter>
        <ClassificationCleanupPanel />
        <OcrReviewPanel />
      </MemoryRouter>,
    );
    expect(await screen.findByText(/The 2 documents still waiting/)).toBeVisible();
    await userEvent.click(within(cardOf(5)).getByRole("button", { name: "Approve" }));
    expect(await screen.findByText(/The 1 document still waiting/)).toBeVisible();
  });

  it("offers nothing when nothing can be cleared", async () => {
    cleanupBackend({ reclassify: 0, poor_ocr_clear_now: 0, review_queue: 1 });
    renderWithQuery(<ClassificationCleanupPanel />);
    expect(screen.getByText("Checking the review queue…")).toBeVisible();
    expect(
      await screen.findByText(
        "Nothing here can be cleared automatically. The 1 document still waiting need a person to look at them.",
      ),
    ).toBeVisible();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("shows the real counts, asks once more, starts the cleanup and reads the counts again", async () => {
    const calls = cleanupBackend(
      {
        reclassify: 1200,
        poor_ocr_clear_now: 3,
        poor_ocr_pending_reclassify: 2,
        review_queue: 1400,
      },
      { queued: 1203, already_running: false },
    );
    renderWithQuery(<ClassificationCleanupPanel />);
    expect(
      await screen.findByText(
        "1,400 completed documents need classification review. 1,203 of them can be cleared without you.",
      ),
    ).toBeVisible();
    expect(
      screen.getByText(/^• 1,200 will have their document type worked out again/),
    ).toBeVisible();
    expect(screen.getByText(/^• 3 are marked "bad scan" but now have clean/)).toBeVisible();
    expect(screen.getByText(/^• A further 2 are marked "bad scan"/)).toHaveClass("text-ink-500");

    await userEvent.click(screen.getByRole("button", { name: "Clean up classification review" }));
    expect(calls).not.toContain("start application/json");
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await userEvent.click(screen.getByRole("button", { name: "Clean up classification review" }));
    await userEvent.click(
      screen.getByRole("button", { name: "Confirm — clean up 1,203 documents" }),
    );
    expect(await screen.findByRole("status")).toHaveTextContent(
      "Cleanup started on 1,203 documents. It continues in the background — you can leave this page.",
    );
    expect(calls).toEqual(["preview", "start application/json", "preview"]);
  });

  it.each<[string, JsonBodyType, string]>([
    [
      "already running",
      { queued: 5, already_running: true },
      "A cleanup is already running. The counts update as it works.",
    ],
    [
      "nothing queued",
      { queued: 0, already_running: false },
      "Nothing needed clearing — the queue is already as clean as it can get automatically.",
    ],
    [
      "a failure",
      503,
      "Could not start the cleanup: The service is temporarily unavailable. Try again shortly.",
    ],
  ])("reports %s", async (_what, answer, text) => {
    cleanupBackend({ reclassify: 1, poor_ocr_clear_now: 0, review_queue: 1 }, answer);
    renderWithQuery(<ClassificationCleanupPanel />);
    await userEvent.click(
      await screen.findByRole("button", { name: "Clean up classification review" }),
    );
    await userEvent.click(screen.getByRole("button", { name: "Confirm — clean up 1 document" }));
    expect(await screen.findByText(text)).toBeVisible();
  });

  it("shows a failed preview humanised", async () => {
    cleanupBackend(502);
    renderWithQuery(<ClassificationCleanupPanel />);
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "The server is temporarily unreachable. Try again in a moment.",
    );
  });
});
