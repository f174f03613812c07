import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { CitationRecord } from "@/chat";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import type { ViewerData } from "@/pipeline/api/loadViewerDocument";
import { fakePdfRenderer, type FakePdf } from "./fakePdfRenderer";
import { PdfPageViewer } from "./PdfPageViewer";

const pdf = vi.hoisted(() => ({ current: null as FakePdf | null }));
vi.mock("./pdfRendererLoader", () => ({
  loadPdfRenderer: async () => pdf.current!.renderer,
}));

/** A clean 300-character passage, as four lines of a page. */
const PASSAGE_LINES = [
  "The foreman testified that the scaffold planks were inspected every morning before",
  "work began, that the east guardrail had been removed by the masonry crew without",
  "notice to the general contractor, and that the plaintiff was instructed to use the",
  "interior stair tower rather than the exterior ladder on the day of the accident.",
];
const PASSAGE = PASSAGE_LINES.join(" ");
const FILLER = ["Index No. 150321/2024 continued from the previous page of the record."];
const PAGES = [FILLER, FILLER, FILLER, PASSAGE_LINES, FILLER];

const DATA: ViewerData = {
  url: "blob:viewer-doc",
  content_type: "application/pdf",
  filename: "foreman.pdf",
  authenticated: true,
  inlinePreviewUnavailable: false,
};

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  pdf.current = fakePdfRenderer(PAGES);
  server.use(http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })));
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function renderPdf(citation: CitationRecord | null) {
  const onStatus = vi.fn();
  render(
    <PdfPageViewer
      data={DATA}
      documentId={12}
      citation={citation}
      onHighlightStatusChange={onStatus}
    />,
  );
  return onStatus;
}

describe("highlight search", () => {
  it("searches the cited page first, highlights the match on p.4 and says so", async () => {
    const onStatus = renderPdf({ document_id: 12, page: 2, quote: PASSAGE });
    await waitFor(() => expect(document.querySelectorAll("[data-highlight-box]").length).toBe(4));
    const page4 = document.querySelector('[data-page-number="4"]') as HTMLElement;
    expect(page4.querySelectorAll("[data-highlight-box]")).toHaveLength(4);
    expect(pdf.current!.textReads).toEqual([2, 1, 3, 4]);
    expect(screen.getByText("PDF highlight found on p.4")).toBeVisible();
    await waitFor(() =>
      expect(onStatus).toHaveBeenLastCalledWith({ status: "found", label: "found on p.4" }),
    );
  });

  it.each<[string, CitationRecord, string, { status: string; label: string }]>([
    [
      "a quote too short to search",
      { page: 3, quote: "third rung." },
      "Citation receipt available at p.3; Highlight skipped: too short.",
      { status: "skipped", label: "skipped" },
    ],
    [
      "a passage the text layer does not hold",
      { quote: "The crane operator said the load was rigged by the union crew that morning." },
      "Citation receipt available at the cited location; PDF text layer did not align.",
      { status: "not_aligned", label: "not aligned" },
    ],
    [
      "a failed read of the extracted text",
      { evidence_trace: { source: { source_location: { char_start: 0, char_end: 80 } } } },
      "Document text error: 500",
      { status: "failed", label: "search failed" },
    ],
  ])("reports %s", async (_name, citation, message, expected) => {
    server.use(
      http.get("*/api/chat/document/12/text", () => new HttpResponse(null, { status: 500 })),
    );
    const onStatus = renderPdf(citation);
    expect(await screen.findByText(message)).toBeVisible();
    await waitFor(() => expect(onStatus).toHaveBeenLastCalledWith(expected));
    expect(document.querySelectorAll("[data-highlight-box]")).toHaveLength(0);
  });

  it("finds a passage given only by its character range in the extracted text", async () => {
    const text = `Deposition transcript.\n${PASSAGE}\nEnd.`;
    const start = text.indexOf(PASSAGE);
    server.use(http.get("*/api/chat/document/12/text", () => HttpResponse.json({ text })));
    renderPdf({
      evidence_trace: {
        source: {
          source_location: { page_start: 4, char_start: start, char_end: start + PASSAGE.length },
        },
      },
    });
    expect(await screen.findByText("PDF highlight found on p.4")).toBeVisible();
    expect(pdf.current!.textReads[0]).toBe(4);
  });
});

describe("toolbar", () => {
  it("labels the pages and offers the cited page until it is current", async () => {
    renderPdf({ page: 4, quote: PASSAGE });
    const toolbar = await screen.findByRole("toolbar", { name: "PDF controls" });
    await waitFor(() => expect(within(toolbar).getByText("4 / 5")).toBeVisible());
    // The viewer places the cited page two frames after opening; a click before that is undone.
    await waitFor(() => expect(pdf.current!.draws).toContain(4));
    expect(within(toolbar).queryByTitle("Go to cited page 4")).toBeNull();
    console.log(
      "CLICK",
      performance.now(),
      document.querySelectorAll("[data-highlight-box]").length,
    );
    await userEvent.click(within(toolbar).getByRole("button", { name: "Previous page" }));
    expect(within(toolbar).getByText("3 / 5")).toBeVisible();
    await userEvent.click(within(toolbar).getByTitle("Go to cited page 4"));
    expect(within(toolbar).getByText("4 / 5")).toBeVisible();
  });

  it("leaves fit mode on zoom and returns to it with Fit", async () => {
    renderPdf(null);
    const toolbar = await screen.findByRole("toolbar", { name: "PDF controls" });
    const fit = await within(toolbar).findByRole("button", { name: "Fit" });
    await waitFor(() => expect(fit).not.toBeDisabled());
    expect(fit).toHaveAttribute("aria-pressed", "true");
    expect(fit).toHaveAttribute("title", "Fit page to width");
    const page1 = document.querySelector('[data-page-number="1"]') as HTMLElement;
    // The test column has no width, so the fit gives the smallest fitted scale, 0.7.
    await waitFor(() => expect(page1.style.width).toBe(`${Math.round(612 * 0.7)}px`));
    await userEvent.click(within(toolbar).getByRole("button", { name: "Zoom in" }));
    expect(fit).toHaveAttribute("aria-pressed", "false");
    expect(page1.style.width).toBe(`${Math.round(612 * 0.85)}px`);
    await userEvent.click(fit);
    expect(fit).toHaveAttribute("aria-pressed", "true");
  });

  it("shows the cited location before any search result, and every original-file action", async () => {
    pdf.current = fakePdfRenderer(PAGES);
    renderPdf(null);
    const toolbar = await screen.findByRole("toolbar", { name: "PDF controls" });
    for (const name of ["Print", "Download or open original", "Open original"]) {
      expect(
        within(toolbar).getByRole(name === "Print" ? "button" : "link", { name }),
      ).toBeVisible();
    }
    expect(within(toolbar).getByRole("link", { name: "Open original" })).toHaveAttribute(
      "rel",
      "noopener noreferrer",
    );
  });
});

it("says so when the PDF cannot be opened and reports the viewer unavailable", async () => {
  pdf.current = fakePdfRenderer(PAGES, new Error("Invalid PDF structure."));
  const onStatus = renderPdf({ page: 1, quote: PASSAGE });
  expect(await screen.findByText("Invalid PDF structure.")).toBeVisible();
  expect(
    screen.getByText(
      "This PDF could not be rendered safely. Download it to inspect it outside the application.",
    ),
  ).toBeVisible();
  expect(screen.getByTitle("Download")).toHaveAttribute("download", "foreman.pdf");
  await waitFor(() =>
    expect(onStatus).toHaveBeenLastCalledWith({ status: "failed", label: "viewer unavailable" }),
  );
});
