import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { MemoryRouter } from "react-router";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { DocumentRecoveryPanel } from "./DocumentRecoveryPanel";
import { FailuresPanel } from "./FailuresPanel";
import { FileIngestionStrip } from "./FileIngestionStrip";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const FAILURES = {
  failures: [
    { document_id: 31, filename: "scan.pdf", reason: "corrupt PDF", retry_count: 1 },
    { document_id: 32, filename: "locked.pdf", reason: "encrypted", retry_count: 5 },
  ],
  junk: [
    { document_id: 33, filename: "smudge.png", reason: "no_text_recoverable", detail: "2 marks" },
  ],
  skips: [{ document_id: 34, filename: "site.jpg", reason: "photograph" }],
  dismissed: [],
};

function pipeline(
  role = "attorney",
  integrity: object = { received: 6, processed: 2, failed: 2, junk: 1, skipped: 1 },
) {
  const calls: string[] = [];
  server.use(
    ...signedInBackend(meRecord({ role })),
    http.get("*/api/pipeline/case/12/integrity", () => HttpResponse.json(integrity)),
    http.get("*/api/pipeline/case/12/integrity/breakdown", () => HttpResponse.json({})),
    http.get("*/api/pipeline/case/12/failures", () => HttpResponse.json(FAILURES)),
    http.post("*/api/pipeline/queue/:id/retry", ({ params }) => {
      calls.push(`retry ${params.id}`);
      return HttpResponse.json({ ok: true, status: "reprocessing", work: "ocr_reindex" });
    }),
    http.post("*/api/pipeline/queue/:id/dismiss", ({ params }) => {
      calls.push(`dismiss ${params.id}`);
      return HttpResponse.json({ ok: true });
    }),
    http.post("*/api/pipeline/case/12/retry-failed", () => {
      calls.push("retry-failed");
      return HttpResponse.json({ queued: 1, already_running: false });
    }),
  );
  return calls;
}

function renderStrip(onOpenDoc = vi.fn()) {
  renderWithQuery(
    <>
      <Toaster />
      <FileIngestionStrip
        caseId={12}
        refreshKey={6}
        docs={[{ document_id: 33 }]}
        onOpenDoc={onOpenDoc}
      />
    </>,
  );
  return onOpenDoc;
}

describe("FileIngestionStrip", () => {
  it.each<[string, object | number]>([
    ["nothing received", { received: 0, failed: 4 }],
    ["a failed read", 500],
  ])("is hidden with %s", async (_what, integrity) => {
    pipeline();
    server.use(
      http.get("*/api/pipeline/case/12/integrity", () =>
        typeof integrity === "number"
          ? HttpResponse.json({ detail: "boom" }, { status: integrity })
          : HttpResponse.json(integrity),
      ),
    );
    renderStrip();
    await new Promise((r) => setTimeout(r, 100));
    expect(screen.queryByText("File ingestion")).toBeNull();
  });

  it("opens the failures, retries one, and arms a dismissal before sending it", async () => {
    const calls = pipeline();
    const onOpenDoc = renderStrip();
    const strip = await screen.findByRole("button", { name: "Show file ingestion details" });
    expect(strip).toHaveTextContent(
      "6 received · 2 ingestion complete · 2 file failures · 1 junk — decide · 1 skipped — review",
    );
    await userEvent.click(strip);
    const panel = await screen.findByRole("region", { name: "File ingestion details" });
    expect(
      await within(panel).findByText(
        "1 eligible for retry through the durable pipeline · 1 reached the retry limit and need a decision",
      ),
    ).toBeVisible();
    expect(within(panel).getByText("File recovery: corrupt PDF · 1 prior retry")).toBeVisible();

    await userEvent.click(within(panel).getByRole("button", { name: "Retry" }));
    expect(await screen.findByText("Document #31 retry started")).toBeVisible();

    // Arming moves between entries; only the second click on the armed one sends.
    await userEvent.click(within(panel).getByRole("button", { name: "Dismiss" }));
    expect(within(panel).getByRole("button", { name: "Confirm dismiss" })).toBeVisible();
    await userEvent.click(within(panel).getByRole("button", { name: "Discard" }));
    expect(within(panel).getByRole("button", { name: "Dismiss" })).toBeVisible();
    await userEvent.click(within(panel).getByRole("button", { name: "Confirm discard" }));
    expect(await screen.findByText("Document #33 discarded")).toBeVisible();
    expect(calls).toEqual(["retry 31", "dismiss 33"]);

    await userEvent.click(within(panel).getByRole("button", { name: "View" }));
    expect(onOpenDoc).toHaveBeenCalledWith(33);
    await userEvent.click(within(panel).getByRole("button", { name: /1 skipped — classified/ }));
    expect(within(panel).getByText("site.jpg — photograph")).toBeVisible();
  });

  it("queues a bulk retry of the eligible failures", async () => {
    const calls = pipeline();
    renderStrip();
    await userEvent.click(
      await screen.findByRole("button", { name: "Show file ingestion details" }),
    );
    await userEvent.click(await screen.findByRole("button", { name: "Retry eligible" }));
    expect(
      await screen.findByText(
        "1 failed document queued for durable retry — counts update as it runs",
      ),
    ).toBeVisible();
    expect(calls).toEqual(["retry-failed"]);
  });

  it("shows a viewer the lists with only View", async () => {
    pipeline("viewer");
    renderStrip();
    await userEvent.click(
      await screen.findByRole("button", { name: "Show file ingestion details" }),
    );
    const panel = await screen.findByRole("region", { name: "File ingestion details" });
    await within(panel).findByText("smudge.png");
    expect(
      within(panel)
        .getAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(["View", "1 skipped — classified, not failures (photos, media, blanks) — show"]);
  });
});

describe("FailuresPanel", () => {
  it("reads its lists again when the counts they answer to change", async () => {
    pipeline();
    let reads = 0;
    server.use(
      http.get("*/api/pipeline/case/12/failures", () => {
        reads += 1;
        return HttpResponse.json(
          reads === 1 ? { failures: [], skips: [], junk: [], dismissed: [] } : FAILURES,
        );
      }),
    );
    const props = {
      caseId: 12,
      docs: [],
      onOpenDoc: vi.fn(),
      tracking: false,
      integrityStamp: 1,
      onBulkQueued: vi.fn(),
      onReloadCounts: vi.fn(),
      onDismissedCount: vi.fn(),
    };
    const { rerender } = renderWithQuery(<FailuresPanel {...props} countsKey="0|0|1|0|0" />);
    expect(
      await screen.findByText("Nothing needs attention right now — the counts refresh shortly."),
    ).toBeVisible();
    rerender(<FailuresPanel {...props} integrityStamp={2} countsKey="0|0|1|0|0" />);
    rerender(<FailuresPanel {...props} integrityStamp={3} countsKey="1|0|0|0|0" />);
    expect(await screen.findByText("scan.pdf")).toBeVisible();
    expect(reads).toBe(2);
  });
});

describe("DocumentRecoveryPanel", () => {
  function preview(body: object, start: object = { cases: 2, already_running: false }) {
    const posted: unknown[] = [];
    server.use(
      ...signedInBackend(meRecord({ role: "admin" })),
      http.get("*/api/pipeline/portfolio/retry-preview", () => HttpResponse.json(body)),
      http.post("*/api/pipeline/portfolio/retry-failed", async ({ request }) => {
        posted.push(await request.json());
        return HttpResponse.json(start);
      }),
    );
    renderWithQuery(
      <MemoryRouter>
        <DocumentRecoveryPanel />
      </MemoryRouter>,
    );
    return posted;
  }

  it("offers no recovery when only decisions are outstanding", async () => {
    preview({
      totals: { needs_decision: 3, cases: 1 },
      cases: [{ case_id: 4, case_caption: "Ruiz v. Apex", needs_decision: 3 }],
    });
    expect(
      await screen.findByText(
        "3 documents reached the five-attempt limit and now need an operator decision. They will not be retried again automatically.",
      ),
    ).toBeVisible();
    expect(screen.getByRole("link", { name: "Ruiz v. Apex · 3 decide" })).toHaveAttribute(
      "href",
      "/cases/4?tab=Documents",
    );
    expect(screen.queryByRole("button", { name: "Recover all documents" })).toBeNull();
  });

  it("starts a recovery on the second click and says what it started", async () => {
    const posted = preview({
      totals: { empty_ocr_candidates: 2, failures: 1, cases: 2 },
      cases: [],
    });
    const recover = await screen.findByRole("button", { name: "Recover all documents" });
    await userEvent.click(recover);
    expect(posted).toEqual([]);
    await userEvent.click(screen.getByRole("button", { name: "Confirm — recover 3 documents" }));
    expect(
      await screen.findByText(
        "Recovery started across 2 cases, one at a time. It continues in the background — you can leave this page.",
      ),
    ).toBeVisible();
    await waitFor(() => expect(posted).toEqual([{ include_empty_ocr: true }]));
  });
});
