import { screen, within } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import type { DocumentTrace } from "../../api/uploadTypes";
import { DocumentTraceCard } from "./DocumentTraceCard";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const POLL_MS = 25;
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Answers the trace reads in turn (the last answer repeats); counts the reads. */
function traces(...answers: (DocumentTrace | number)[]) {
  const reads = { count: 0 };
  server.use(
    ...signedInBackend(),
    http.get("*/api/pipeline/trace/55", () => {
      const answer = answers[Math.min(reads.count, answers.length - 1)];
      reads.count += 1;
      return typeof answer === "number"
        ? HttpResponse.json({ detail: "Trace store unavailable" }, { status: answer })
        : HttpResponse.json(answer);
    }),
  );
  return reads;
}

const renderCard = () =>
  renderWithQuery(
    <MemoryRouter>
      <DocumentTraceCard documentId={55} pollMs={POLL_MS} />
    </MemoryRouter>,
  );

const stateOf = (key: string) =>
  document.querySelector(`[data-stage="${key}"]`)?.getAttribute("data-state");

describe("DocumentTraceCard", () => {
  it.each([
    [
      "a document in triage",
      { status: "processing", stage: "grok_triage" },
      ["done", "done", "done", "current", "pending", "pending"],
    ],
    [
      "a failed text extraction",
      { status: "failed", stage: "text_extraction" },
      ["done", "done", "failed", "pending", "pending", "pending"],
    ],
    [
      "a complete document",
      { status: "complete", stage: "complete" },
      ["done", "done", "done", "done", "done", "done"],
    ],
    [
      "a stage off the track",
      { status: "processing", stage: "reindexing" },
      ["pending", "pending", "pending", "pending", "pending", "pending"],
    ],
  ])("tracks %s", async (_name, trace, expected) => {
    traces({ ...trace, filename: "EBT.pdf" });
    renderCard();
    expect(await screen.findByText("EBT.pdf")).toBeVisible();
    const keys = [
      "queued",
      "downloading",
      "text_extraction",
      "grok_triage",
      "claude_extraction",
      "complete",
    ];
    expect(keys.map(stateOf)).toEqual(expected);
  });

  it("shows a failure with its retries and stops polling", async () => {
    const reads = traces({
      status: "failed",
      stage: "text_extraction",
      error: "No text layer and OCR found nothing",
      retry_count: 2,
      review_state: { needs_review: true },
    });
    renderCard();
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "No text layer and OCR found nothing · 2 retries",
    );
    // A failed document is past review.
    expect(screen.queryByText(/^Needs review/)).not.toBeInTheDocument();
    await pause(POLL_MS * 5);
    expect(reads.count).toBe(1);
  });

  it("keeps polling through a failed read, then follows the document to complete", async () => {
    const reads = traces(
      503,
      {
        status: "processing",
        stage: "claude_extraction",
        review_state: { needs_review: true },
      },
      {
        status: "complete",
        stage: "complete",
        filename: "Site photo log.pdf",
        case_id: 7,
        indexing: { status: "queryable", chunk_count: 1 },
        intelligence: { status: "failed" },
        timestamps: { created_at: "not a time", completed_at: "2027-01-02T15:04:05Z" },
      },
    );
    renderCard();
    expect(await screen.findByText("Trace store unavailable")).toBeVisible();
    expect(screen.getByTestId("trace-status")).toHaveTextContent("loading…");
    expect(
      await screen.findByText("Needs review — no text extracted or flagged for attention."),
    ).toBeVisible();
    const card = await screen.findByRole("article");
    expect(await within(card).findByText("Site photo log.pdf")).toBeVisible();
    expect(within(card).getByText("Queryable — chat & search available · 1 chunk")).toHaveClass(
      "text-granted",
    );
    expect(within(card).getByText("Intelligence: Enrichment failed (optional)")).toHaveClass(
      "text-partial",
    );
    expect(within(card).getByText(/^done \d\d:\d\d:\d\d/)).toBeVisible();
    expect(within(card).queryByText(/queued/)).not.toBeInTheDocument();
    expect(within(card).getByRole("link", { name: "Open in case" })).toHaveAttribute(
      "href",
      "/cases/7",
    );
    const settled = reads.count;
    await pause(POLL_MS * 5);
    expect(reads.count).toBe(settled);
  });
});
