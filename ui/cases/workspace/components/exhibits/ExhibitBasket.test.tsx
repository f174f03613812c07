import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { useExhibitBasket } from "@/core/exhibits/basketStore";
import { saveSession } from "@/core/session/sessionStore";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { caseSideReads, renderWorkspace } from "../../testSupport";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  useExhibitBasket.setState({ baskets: {}, jobs: {} });
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const DOCUMENTS = [
  {
    document_id: 112,
    filename: "Medical records.pdf",
    created_at: "2024-03-05T10:00:00Z",
    document_date: "2024-03-01",
  },
  {
    document_id: 7,
    filename: "Site photo.png",
    created_at: "2024-03-04T10:00:00Z",
    document_date: "2024-02-01",
  },
  {
    document_id: 8,
    original_filename: "Docket sheet.pdf",
    created_at: "2024-03-03T10:00:00Z",
    document_date: "2024-01-01",
  },
];

function caseWithDocuments(role = "attorney") {
  server.use(...signedInBackend(meRecord({ role })), ...caseSideReads());
  server.use(
    http.get("*/api/cases/12", () =>
      HttpResponse.json({ id: 12, case_caption: "Smith v. Jones", documents: DOCUMENTS }),
    ),
  );
}

describe("exhibit basket", () => {
  it("collects, orders and exports the basket, then shows the finished export", async () => {
    caseWithDocuments();
    const posted: unknown[] = [];
    let reads = 0;
    server.use(
      http.post("*/api/cases/12/exhibits/export", async ({ request }) => {
        posted.push(await request.json());
        return HttpResponse.json({ job_id: 41, status: "queued" }, { status: 202 });
      }),
      http.get("*/api/cases/12/exhibits/export/41", () => {
        reads += 1;
        return reads === 1
          ? HttpResponse.json({ status: "working", format: "zip" })
          : HttpResponse.json({
              status: "completed",
              format: "zip",
              download_url: "http://svc/api/exhibits/links/d",
              share_url: "http://svc/api/exhibits/links/s",
              exhibit_count: 3,
              skipped: [
                { document_id: 99, filename: null, reason: "Not a document of this case." },
              ],
            });
      }),
    );
    const user = userEvent.setup();
    renderWorkspace("/cases/12?tab=Documents&docs_view=timeline");
    const adds = await screen.findAllByRole("button", { name: "Add to exhibits" });
    for (const b of adds) await user.click(b);
    expect(screen.getAllByRole("button", { name: "Remove from exhibits" })).toHaveLength(3);

    await user.click(screen.getByRole("button", { name: "Exhibits (3)" }));
    const dialog = screen.getByRole("dialog", { name: "Exhibit basket" });
    expect(within(dialog).getByText("Exhibits · 3")).toBeInTheDocument();
    const first = within(dialog).getAllByRole("listitem")[0].textContent ?? "";
    const firstName = first.slice(1);
    expect(within(dialog).getByRole("button", { name: `Move ${firstName} up` })).toBeDisabled();
    await user.click(within(dialog).getByRole("button", { name: `Move ${firstName} down` }));
    const lastName = (within(dialog).getAllByRole("listitem")[2].textContent ?? "").slice(1);
    expect(within(dialog).getByRole("button", { name: `Move ${lastName} down` })).toBeDisabled();
    const order = useExhibitBasket.getState().baskets["12"];

    await user.click(within(dialog).getByRole("button", { name: "ZIP" }));
    await waitFor(() => expect(posted).toEqual([{ document_ids: order, format: "zip" }]));
    expect(await within(dialog).findByText("Export ready — 3 exhibits.")).toBeInTheDocument();
    expect(within(dialog).getByRole("link", { name: "Download" })).toHaveAttribute(
      "href",
      "http://svc/api/exhibits/links/d",
    );
    expect(within(dialog).getByText("Share link expires in 2 days.")).toBeInTheDocument();
    expect(within(dialog).getByText("Skipped 1:")).toBeInTheDocument();
    expect(
      within(dialog).getByText("Document #99 — Not a document of this case."),
    ).toBeInTheDocument();

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Exhibits (3)" })).toHaveFocus();
  });

  it("says the service is not deployed for a 404 without a usable detail", async () => {
    caseWithDocuments();
    server.use(
      http.post("*/api/cases/12/exhibits/export", () =>
        HttpResponse.json({ detail: "Not Found" }, { status: 404 }),
      ),
    );
    const user = userEvent.setup();
    renderWorkspace("/cases/12?tab=Documents&docs_view=timeline");
    await user.click((await screen.findAllByRole("button", { name: "Add to exhibits" }))[0]);
    await user.click(screen.getByRole("button", { name: "Exhibits (1)" }));
    await user.click(screen.getByRole("button", { name: "PDF binder" }));
    expect(await screen.findByText("Export service not deployed yet.")).toBeInTheDocument();
  });

  it("shows neither the button nor any toggle in read-only mode", async () => {
    caseWithDocuments("viewer");
    renderWorkspace("/cases/12?tab=Documents&docs_view=timeline");
    expect(await screen.findByText("Site Photo")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /^Exhibits/ })).not.toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Add to exhibits" })).not.toBeInTheDocument();
  });
});
