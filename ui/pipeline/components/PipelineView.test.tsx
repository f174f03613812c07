import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { PipelineView } from "./PipelineView";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function backend(role: string) {
  const calls: string[] = [];
  server.use(
    ...signedInBackend(meRecord({ role })),
    http.get("*/api/pipeline/staging", () => {
      calls.push("staging");
      return HttpResponse.json([
        { intake_id: 1, staging_status: "pending" },
        { intake_id: 2, staging_status: "approved" },
        { intake_id: 3, staging_status: "pending" },
      ]);
    }),
    http.get("*/api/pipeline/queue", () =>
      HttpResponse.json([
        { document_id: 4, filename: "scan.pdf", case_id: 9, stage: "failed", error_message: "x" },
      ]),
    ),
    http.get("*/api/pipeline/queue/stats", () => HttpResponse.json({ needs_review: 2 })),
    http.get("*/api/pipeline/portfolio/retry-preview", () =>
      HttpResponse.json({ totals: { empty_ocr_candidates: 0, failures: 0 }, cases: [] }),
    ),
    http.get("*/api/pipeline/intake/sources", () =>
      HttpResponse.json([{ source: "google_drive", label: "Google Drive" }]),
    ),
    http.get("*/api/cases", () => HttpResponse.json([{ id: 9, claimant_name: "Ana Ruiz" }])),
    http.get("*/api/pipeline/review", () => HttpResponse.json([])),
    http.get("*/api/submissions", () => HttpResponse.json({ submissions: [] })),
    http.get("*/api/pipeline/review-queue/cleanup-preview", () =>
      HttpResponse.json({ reclassify: 0, poor_ocr_clear_now: 0, review_queue: 0 }),
    ),
    http.post("*/api/pipeline/queue/4/retry", () =>
      HttpResponse.json({ status: "not_implemented" }),
    ),
  );
  return calls;
}

const renderPage = () =>
  renderWithQuery(
    <MemoryRouter>
      <PipelineView />
    </MemoryRouter>,
  );

describe("PipelineView", () => {
  it("shows a viewer only the read-surfaces text and reads no pipeline data", async () => {
    const calls = backend("viewer");
    renderPage();
    expect(
      screen.getByText("This access level is limited to authorized read surfaces."),
    ).toBeVisible();
    await new Promise((r) => setTimeout(r, 100));
    expect(
      screen.getByText("This access level is limited to authorized read surfaces."),
    ).toBeVisible();
    expect(screen.queryByRole("tablist")).toBeNull();
    expect(calls).toEqual([]);
  });

  it("opens on Add documents, badges the Workbench with pending holds and keeps row outcomes across tabs", async () => {
    backend("attorney");
    renderPage();
    expect(
      await screen.findByRole("heading", { name: "Case intelligence pipeline" }),
    ).toBeVisible();
    const tabs = within(screen.getByRole("tablist")).getAllByRole("tab");
    expect(tabs.map((t) => t.textContent)).toEqual(["Add documents", "Intake", "Workbench"]);
    expect(tabs[0]).toHaveAttribute("aria-selected", "true");
    expect(await within(tabs[2]).findByText("2")).toBeVisible();
    const addPanel = screen.getByRole("tabpanel");
    expect(
      within(addPanel).getByRole("heading", {
        name: "Update case intelligence from new documents",
      }),
    ).toBeVisible();
    // The signed-in attorney belongs to an organisation, so the submission section shows too,
    // above the Add documents section.
    expect(await within(addPanel).findByRole("heading", { name: "Submit a case" })).toBeVisible();
    expect(
      within(addPanel)
        .getAllByRole("heading", { level: 2 })
        .map((h) => h.textContent),
    ).toEqual(["Submit a case", "Update case intelligence from new documents"]);

    await userEvent.click(tabs[1]);
    expect(
      within(screen.getByRole("tabpanel")).getByRole("heading", {
        name: "Run a case from a folder",
      }),
    ).toBeVisible();
    expect(screen.getByRole("button", { name: "New case" })).toBeVisible();

    await userEvent.click(tabs[2]);
    expect(screen.getByRole("heading", { name: "Operations workbench" })).toBeVisible();
    expect(
      screen
        .getAllByRole("heading", { level: 2 })
        .map((h) => h.textContent)
        .slice(1),
    ).toEqual([
      "Status",
      "Document recovery",
      "Classification cleanup",
      "Intake holds2",
      "Processing queue",
      "OCR review",
    ]);
    expect(await screen.findByText("Classification review")).toBeVisible();
    await userEvent.click(await screen.findByRole("button", { name: "Retry" }));
    const outcome = "Retry not available — re-upload the source file.";
    expect(await screen.findByText(outcome)).toBeVisible();

    await userEvent.click(tabs[0]);
    expect(screen.queryByText(outcome)).toBeNull();
    await userEvent.click(tabs[2]);
    expect(await screen.findByText(outcome)).toBeVisible();
  });
});
