import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { CitationRecord } from "@/chat";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { CitationReceiptPanel } from "./CitationReceiptPanel";

const CLEAN = "The plaintiff was standing on the third rung of the ladder when it shifted.";
const TEXT = `Deposition of J. Doe.\n${CLEAN}\nQ. What happened next?`;
const AT = TEXT.indexOf(CLEAN);

const TRACED: CitationRecord = {
  document_id: 12,
  chunk_index: 3,
  quote: CLEAN,
  evidence_trace: {
    trace_status: "chunk_explicit",
    confidence: { rerank_score: 0.874 },
    assertion_text: "The ladder shifted under the plaintiff.",
    extraction_refs: [{ table: "incident_facts", row_id: 44, cite: "p.3" }],
    model_run: { provider: "local", model: "extractive", route: "case", context_tokens: 2100 },
    source: {
      source_location: {
        page_start: 3,
        page_end: 5,
        char_start: AT,
        char_end: AT + CLEAN.length,
        confidence: { char_offsets: "exact" },
      },
    },
  },
};

let textReads = 0;
beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  textReads = 0;
  server.use(http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })));
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function answerText(status = 200) {
  server.use(
    http.get("*/api/chat/document/12/text", () => {
      textReads += 1;
      return status === 200
        ? HttpResponse.json({ document_id: 12, text: TEXT })
        : HttpResponse.json({ detail: "no" }, { status });
    }),
  );
}

async function expand() {
  await userEvent.click(screen.getByRole("button", { name: "Show evidence" }));
  return screen.getByRole("region", { name: "Citation Receipt" });
}

describe("CitationReceiptPanel", () => {
  it("starts collapsed and, expanded, states where the evidence is and how it was checked", async () => {
    answerText();
    renderWithQuery(
      <CitationReceiptPanel
        documentId={12}
        citation={TRACED}
        highlightStatus={{ status: "found", label: "found on p.3" }}
      />,
    );
    expect(screen.getByRole("button", { name: "Show evidence" })).toHaveTextContent("Receipt");
    const receipt = await expand();
    const chips = within(within(receipt).getByRole("list", { name: "Where to find it" }))
      .getAllByRole("listitem")
      .map((li) => li.textContent);
    expect(chips).toEqual(["Doc #12", "p.3-5", "Chunk 3"]);
    const grid = Object.fromEntries(
      within(receipt)
        .getAllByRole("term")
        .map((dt) => [dt.textContent, dt.nextElementSibling?.textContent]),
    );
    expect(grid).toEqual({
      "Evidence link": "answer-cited passage",
      Where: "page location",
      Passage: "readable passage",
      Highlight: "found on p.3",
      "Data rows": "1 row",
      Match: "87%",
    });
    // The claim shows under "Checked claim" and again in the audit trail.
    expect(within(receipt).getAllByText("The ladder shifted under the plaintiff.")).toHaveLength(2);
    expect(within(receipt).getByText("Passage matched")).toBeVisible();
    expect(receipt.querySelector("blockquote")).toHaveTextContent(CLEAN);
    expect(within(receipt).getByText("Exact text match")).toBeVisible();
    expect(await within(receipt).findByText("Surrounding OCR text")).toBeVisible();
    expect(receipt.querySelector("mark")).toHaveTextContent(CLEAN);
    expect(within(receipt).getByText("Audit Trail · Cited passage · 87%")).toBeVisible();
    expect(within(receipt).getByText("incident_facts#44 p.3")).toBeInTheDocument();
    expect(within(receipt).getByText("local / extractive / case · 2100 ctx")).toBeInTheDocument();

    await userEvent.click(
      within(receipt).getByRole("button", { name: "Collapse citation receipt" }),
    );
    expect(screen.getByRole("button", { name: "Show evidence" })).toBeVisible();
  });

  it.each([
    [404, "This document is unavailable."],
    [403, "This document is unavailable."],
    [500, "Could not load extracted text."],
  ])("after a %i text read still shows the chips and the passage", async (status, message) => {
    answerText(status);
    renderWithQuery(
      <CitationReceiptPanel documentId={12} citation={TRACED} highlightStatus={null} />,
    );
    const receipt = await expand();
    expect(await within(receipt).findByText(message)).toBeVisible();
    const chips = within(receipt).getByRole("list", { name: "Where to find it" });
    expect(within(chips).getByText("p.3-5")).toBeVisible();
    expect(within(receipt).getByText(CLEAN)).toBeVisible();
    expect(within(receipt).getByText("checking")).toBeVisible();
  });

  it("flags a noisy quote and says when the text could not be aligned", async () => {
    answerText();
    const noisy: CitationRecord = {
      document_id: 12,
      page: 7,
      quote: "From: a@firm.test Sent: Monday To: b@firm.test Subject: ladder",
    };
    renderWithQuery(
      <CitationReceiptPanel documentId={12} citation={noisy} highlightStatus={null} />,
    );
    const receipt = await expand();
    expect(
      within(receipt).getAllByText(
        "Evidence text is email header/routing text. Use the document location for verification.",
      ),
    ).toHaveLength(1);
    expect(within(receipt).getByText("Raw extracted text")).toBeVisible();
    expect(
      await within(receipt).findByText(
        "Passage metadata is present, but the stored OCR text could not be aligned in this viewer.",
      ),
    ).toBeVisible();
    expect(within(receipt).queryByText("Audit Trail", { exact: false })).toBeNull();
  });

  it("collapses again and reads the text again for another citation", async () => {
    answerText();
    const { rerender } = renderWithQuery(
      <CitationReceiptPanel documentId={12} citation={TRACED} highlightStatus={null} />,
    );
    await expand();
    await waitFor(() => expect(textReads).toBe(1));
    rerender(
      <CitationReceiptPanel
        documentId={12}
        citation={{ ...TRACED, chunk_index: 4 }}
        highlightStatus={null}
      />,
    );
    expect(screen.getByRole("button", { name: "Show evidence" })).toBeVisible();
    await waitFor(() => expect(textReads).toBe(2));
  });

  it.each([
    ["no citation", null],
    ["a citation without passage or location", { document_id: 12, page: 2 }],
  ])("is hidden for %s", (_name, citation) => {
    const { container } = renderWithQuery(
      <CitationReceiptPanel documentId={12} citation={citation} highlightStatus={null} />,
    );
    expect(container).toBeEmptyDOMElement();
  });
});
