import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse, type JsonBodyType } from "msw";
import { useState } from "react";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { queryKeys } from "@/core/queryKeys";
import { saveSession } from "@/core/session/sessionStore";
import { signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import * as rules from "../../utils/processingQueue";
import type { QueueRow, RowOutcome } from "../../utils/processingQueue";
import { PipelineStatusTiles } from "./PipelineStatusTiles";
import { ProcessingQueuePanel } from "./ProcessingQueuePanel";

vi.mock("../../utils/processingQueue", async (importOriginal) => {
  const actual = await importOriginal<typeof rules>();
  return { ...actual, rowView: vi.fn(actual.rowView) };
});

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function backend(rows: JsonBodyType, stats: JsonBodyType = {}) {
  const calls: string[] = [];
  server.use(
    ...signedInBackend(),
    http.get("*/api/pipeline/queue", ({ request }) => {
      calls.push(`queue ${new URL(request.url).search}`);
      return typeof rows === "number"
        ? HttpResponse.json({ detail: "ignored" }, { status: rows })
        : HttpResponse.json(rows);
    }),
    http.get("*/api/pipeline/queue/stats", () =>
      typeof stats === "number"
        ? HttpResponse.json({ detail: "ignored" }, { status: stats })
        : HttpResponse.json(stats),
    ),
    http.post("*/api/pipeline/queue/:id/retry", ({ params }) => {
      calls.push(`retry ${String(params.id)}`);
      return HttpResponse.json({
        ok: true,
        status: "reprocessing",
        work: "ocr_reindex",
        chunks_indexed: 3,
      });
    }),
    http.post("*/api/pipeline/queue/:id/dismiss", ({ params }) => {
      calls.push(`dismiss ${String(params.id)}`);
      return HttpResponse.json({ ok: true });
    }),
  );
  return calls;
}

function Harness() {
  const [outcomes, setOutcomes] = useState<Record<number, RowOutcome>>({});
  return (
    <MemoryRouter>
      <ProcessingQueuePanel
        outcomes={outcomes}
        onOutcome={(id, outcome) =>
          setOutcomes((current) => {
            const next = { ...current };
            if (outcome) next[id] = outcome;
            else delete next[id];
            return next;
          })
        }
      />
    </MemoryRouter>
  );
}

const failed = (document_id: number, fields: Partial<QueueRow> = {}): QueueRow => ({
  queue_id: 100 + document_id,
  document_id,
  filename: `doc-${document_id}.pdf`,
  case_id: 5,
  document_type: "deposition",
  priority: 1,
  stage: "failed",
  error_message: "corrupt PDF",
  retry_count: 2,
  ...fields,
});

const rowOf = (name: string) => screen.getByText(name).closest("li") as HTMLElement;

describe("PipelineStatusTiles", () => {
  it("shows the counters with thousands separators and the worker notice", async () => {
    backend([], { by_stage: { queued: 5, failed: 3 }, completed_7d: 12345, in_flight: 2 });
    renderWithQuery(<PipelineStatusTiles />);
    expect(await screen.findByText("12,345")).toBeVisible();
    expect(
      screen.getByText("Live diagnostics · read-only · refreshes automatically"),
    ).toBeVisible();
    const attention = screen.getByText("Needs attention").closest("div") as HTMLElement;
    expect(within(attention).getByText("3")).toHaveClass("text-denied");
    expect(
      screen.getByText(
        "No standalone queue worker is running — queued documents drain through manually triggered pipeline runs, not on their own.",
      ),
    ).toBeVisible();
  });

  it.each<[string, JsonBodyType, string | null]>([
    ["a worker", { queued: 5, worker_available: true }, null],
    ["nothing queued", { queued: 0 }, null],
  ])("shows no worker notice with %s", async (_what, stats) => {
    backend([], stats);
    renderWithQuery(<PipelineStatusTiles />);
    expect(await screen.findByText("Classification review")).toBeVisible();
    expect(screen.queryByText(/No standalone queue worker/)).toBeNull();
  });

  it("shows a failed read raw, without the body's detail", async () => {
    backend([], 500);
    renderWithQuery(<PipelineStatusTiles />);
    expect(await screen.findByRole("alert")).toHaveTextContent("Error: Stats error: 500");
  });
});

describe("ProcessingQueuePanel", () => {
  it.each<[string, JsonBodyType, string]>([
    ["an empty list", [], "Queue is empty"],
    ["a non-list body", { rows: [] }, "Queue is empty"],
    ["a failed read", 502, "Error: Queue error: 502"],
  ])("shows %s", async (_what, rows, text) => {
    backend(rows);
    renderWithQuery(<Harness />);
    expect(await screen.findByText(text)).toBeVisible();
  });

  it("counts the portfolio's failures beyond this page and classifies non-text rows", async () => {
    const calls = backend(
      [
        failed(1),
        failed(2),
        failed(3),
        failed(4, { is_legacy: true }),
        failed(5, { error_message: "no_text_recoverable: blank scan", retry_count: 0 }),
        failed(6, { actionable_failure: false }),
      ],
      { retryable_failures: 12 },
    );
    renderWithQuery(<Harness />);
    expect(
      await screen.findByText(
        "12 failed — retry the transient ones, or dismiss what can’t be processed.",
      ),
    ).toBeVisible();
    expect(
      screen.getByText(
        "8 additional failures are included in the portfolio totals. Open the affected case above to review its complete document inventory.",
      ),
    ).toBeVisible();
    expect(screen.queryByText(/five-attempt retry limit/)).toBeNull();
    expect(screen.getByText(/of these rows are/)).toHaveTextContent(
      /^1 of these rows are legacy queued/,
    );

    const blank = rowOf("doc-5.pdf");
    expect(within(blank).getByText("no readable text")).toHaveAttribute(
      "title",
      "Classified as non-text material — a finished answer, not a processing failure.",
    );
    expect(within(blank).queryByRole("button", { name: "Retry" })).toBeNull();
    expect(within(rowOf("doc-6.pdf")).queryByRole("button", { name: "Retry" })).toBeNull();
    expect(within(rowOf("doc-6.pdf")).getByRole("button", { name: "Dismiss" })).toBeVisible();
    expect(within(rowOf("doc-4.pdf")).getByText("legacy — no worker")).toBeVisible();
    expect(within(rowOf("doc-1.pdf")).getByText("×2")).toBeVisible();
    expect(within(rowOf("doc-1.pdf")).getByRole("link")).toHaveAttribute(
      "href",
      "/cases/5?tab=Documents",
    );
    expect(calls[0]).toBe("queue ?limit=100");

    // Dismissing takes two presses on the same row: the first only arms it.
    await userEvent.click(within(blank).getByRole("button", { name: "Dismiss" }));
    expect(calls).not.toContain("dismiss 5");
    await userEvent.click(within(blank).getByRole("button", { name: "Confirm dismiss" }));
    await waitFor(() => expect(calls).toContain("dismiss 5"));
  });

  it("processes staged cases once each, in order of first appearance, and sums the answers", async () => {
    const staged = (document_id: number, case_id: number): QueueRow => ({
      document_id,
      case_id,
      stage: "staged",
    });
    const calls = backend([staged(1, 7), staged(2, 3), staged(3, 7)]);
    const answers: Record<string, object> = {
      "7": { processed: 2, failed: 1 },
      "3": { processed: 1 },
    };
    server.use(
      http.post("*/api/pipeline/queue/process-staged", ({ request }) => {
        const caseId = new URL(request.url).searchParams.get("case_id") ?? "";
        calls.push(`process ${caseId}`);
        return HttpResponse.json(answers[caseId]);
      }),
    );
    renderWithQuery(<Harness />);
    await userEvent.click(await screen.findByRole("button", { name: "Process All" }));
    expect(await screen.findByText("3 processed, 1 failed")).toBeVisible();
    expect(screen.getByText("3 documents staged and waiting for processing.")).toBeVisible();
    expect(calls.filter((c) => c.startsWith("process"))).toEqual(["process 7", "process 3"]);
  });

  it("stops Process All at the first failure and reports it humanised", async () => {
    const calls = backend([
      { document_id: 1, case_id: 7, stage: "staged" },
      { document_id: 2, case_id: 3, stage: "staged" },
    ]);
    server.use(
      http.post("*/api/pipeline/queue/process-staged", ({ request }) => {
        calls.push(`process ${new URL(request.url).searchParams.get("case_id")}`);
        return HttpResponse.json({ detail: "Case not found" }, { status: 404 });
      }),
    );
    renderWithQuery(<Harness />);
    expect(await screen.findByText("2 documents staged and waiting for processing.")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Process All" }));
    expect(
      await screen.findByText(
        "Processing failed: This item could no longer be found — it may have already been processed.",
      ),
    ).toBeVisible();
    expect(calls.filter((c) => c.startsWith("process"))).toEqual(["process 7"]);
  });

  it("shows each row's retry outcome and keeps a failed request as the row's error", async () => {
    const calls = backend([failed(1), failed(2)]);
    renderWithQuery(<Harness />);
    expect(await screen.findByText("doc-1.pdf")).toBeVisible();
    await userEvent.click(within(rowOf("doc-1.pdf")).getByRole("button", { name: "Retry" }));
    expect(
      await within(rowOf("doc-1.pdf")).findByText("Re-OCR + indexed (3 chunks) — now queryable"),
    ).toBeVisible();
    expect(calls).toContain("retry 1");

    server.use(
      http.post("*/api/pipeline/queue/2/retry", () => HttpResponse.error()),
      http.post("*/api/pipeline/queue/2/dismiss", () =>
        HttpResponse.json({ detail: "409 Conflict: document is locked" }, { status: 409 }),
      ),
    );
    await userEvent.click(within(rowOf("doc-2.pdf")).getByRole("button", { name: "Retry" }));
    expect(
      await within(rowOf("doc-2.pdf")).findByText(
        "Could not reach the server. Check your connection and try again.",
      ),
    ).toBeVisible();
    await userEvent.click(within(rowOf("doc-2.pdf")).getByRole("button", { name: "Dismiss" }));
    await userEvent.click(
      within(rowOf("doc-2.pdf")).getByRole("button", { name: "Confirm dismiss" }),
    );
    expect(
      await within(rowOf("doc-2.pdf")).findByText(
        "This item changed since the page loaded. Refresh and try again.",
      ),
    ).toBeVisible();
    // The first row's outcome stays.
    expect(within(rowOf("doc-1.pdf")).getByText(/Re-OCR \+ indexed/)).toBeVisible();
  });

  it("shows a failed Retry all failed in its outcome box, with the raw message behind it", async () => {
    backend([failed(1)]);
    server.use(
      http.post("*/api/pipeline/portfolio/retry-failed", () =>
        HttpResponse.json({ detail: "Recovery worker unavailable (503)" }, { status: 503 }),
      ),
    );
    renderWithQuery(<Harness />);
    await userEvent.click(await screen.findByRole("button", { name: "Retry all failed" }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(
      "Could not start the retry: The service is temporarily unavailable. Try again shortly.",
    );
    expect(within(alert).getByText("Technical details")).toBeInTheDocument();
    expect(within(alert).getByText("Recovery worker unavailable (503)")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Retry all failed" })).toBeEnabled();
  });

  it("renders no unchanged row again when a refetch returns the same rows", async () => {
    let rows = [failed(1), failed(2), failed(3)];
    server.use(
      ...signedInBackend(),
      http.get("*/api/pipeline/queue", () => HttpResponse.json(rows)),
      http.get("*/api/pipeline/queue/stats", () => HttpResponse.json({})),
    );
    const { client } = renderWithQuery(<Harness />);
    expect(await screen.findByText("doc-3.pdf")).toBeVisible();
    const rowView = vi.mocked(rules.rowView);
    await waitFor(() => expect(client.isFetching()).toBe(0));
    rowView.mockClear();

    await client.refetchQueries({ queryKey: queryKeys.pipelineQueue() });
    expect(rowView).not.toHaveBeenCalled();

    rows = [failed(1), failed(2, { retry_count: 3 }), failed(3)];
    await client.refetchQueries({ queryKey: queryKeys.pipelineQueue() });
    await waitFor(() => expect(within(rowOf("doc-2.pdf")).getByText("×3")).toBeVisible());
    expect(rowView.mock.calls.map(([row]) => row.document_id)).toEqual([2]);
  });
});
