import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { caseSideReads, renderWorkspace } from "../../testSupport";
import type { DocketEntry, DocketResponse } from "../../utils/docket/types";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  window.sessionStorage.clear();
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const ENTRIES: DocketEntry[] = [
  {
    id: 1,
    docket_number: 1,
    document_filed_date: "2024-01-15",
    document_name: "Summons and Verified Complaint",
    entry_kind: "document",
    can_acquire: true,
    requires_unicourt_order: true,
    source_caption: "Rivera v. Skyline Builders",
  },
  {
    id: 2,
    docket_number: 7,
    document_filed_date: "2024-03-02",
    document_name: "Verified Answer",
    entry_kind: "document",
    acquisition_status: "acquired",
    linked_document_id: 44,
  },
  {
    id: 3,
    docket_entry_date: "2024-04-10",
    document_name: "Notice of Motion",
    entry_kind: "event",
  },
  {
    id: 4,
    docket_entry_date: "2024-05-01",
    document_name: "Conference held",
    entry_kind: "event",
    source_is_primary: false,
    source_case_number: "150777/2024",
    source_caption: "Rivera v. Skyline Holdings",
  },
];

const DOCKET: DocketResponse = {
  case_id: 12,
  nyscef_index_number: "150123/2024",
  last_synced_at: "2026-03-04T15:00:00Z",
  schema_ready: true,
  summary: { total: 4, high_value: 1 },
  entries: ENTRIES,
};

/** The signed-in case page of case 12 with `docket`; counts the requests the tab makes. */
function docketCase(role = "attorney", docket: DocketResponse | Response = DOCKET) {
  const seen: string[] = [];
  server.use(...signedInBackend(meRecord({ role })), ...caseSideReads());
  server.use(
    http.get("*/api/cases/12", () => {
      seen.push("case");
      return HttpResponse.json({ id: 12, case_caption: "Rivera v. Skyline", documents: [] });
    }),
    http.get("*/api/cases/12/docket", () => {
      seen.push("docket");
      return docket instanceof Response ? docket.clone() : HttpResponse.json(docket);
    }),
  );
  return seen;
}

describe("CourtDocketTab", () => {
  it("shows the mirror: header, tiles, summary, same-index note, rows and their labels", async () => {
    docketCase();
    renderWorkspace("/cases/12?tab=Docket");
    expect(await screen.findByRole("heading", { name: "Court Docket" })).toBeVisible();
    expect(screen.getByRole("img", { name: "UniCourt" })).toHaveAttribute(
      "title",
      "Docket data mirrored from UniCourt",
    );
    // Once under the heading, once in the mirror summary.
    expect(screen.getAllByText("150123/2024 · synced Mar 4, 2026")).toHaveLength(2);
    const tiles = screen.getAllByRole("definition").map((d) => d.textContent);
    expect(tiles).toEqual(["4", "0", "0", "0", "1"]);
    expect(
      screen.getByText(
        "4 mirrored rows from UniCourt: 2 document rows, 2 event-only rows, and 1 acquired into Tarsel. Includes 1 same-index source.",
      ),
    ).toBeVisible();
    expect(
      screen.getByText(
        "This docket includes entries mirrored from 150777/2024 (Rivera v. Skyline Holdings) because UniCourt has more than one caption/source record for this index.",
      ),
    ).toBeVisible();

    const rows = within(screen.getByRole("list", { name: "Docket entries" })).getAllByRole(
      "listitem",
    );
    expect(within(rows[0]).getByRole("button", { name: "Request" })).toBeEnabled();
    expect(within(rows[1]).getByText("Acquired from UniCourt")).toBeVisible();
    expect(within(rows[1]).getByRole("button", { name: "Open doc" })).toBeVisible();
    expect(within(rows[2]).getByRole("button", { name: "No UniCourt document ID" })).toBeDisabled();
    expect(within(rows[3]).getByRole("button", { name: "Event only" })).toBeDisabled();
    expect(within(rows[3]).getByText("Related source 150777/2024")).toBeVisible();
    expect(screen.getByRole("button", { name: "Check verified links" })).toBeVisible();
  });

  it("keeps a dismissed callout hidden for the browser session", async () => {
    docketCase();
    const first = renderWorkspace("/cases/12?tab=Docket");
    await userEvent.click(
      await screen.findByRole("button", { name: "Dismiss UniCourt mirror summary" }),
    );
    await userEvent.click(screen.getByRole("button", { name: "Dismiss same-index source note" }));
    expect(screen.queryByText("UniCourt mirror")).toBeNull();
    expect(window.sessionStorage.getItem("docket-callout-dismissed:mirror:12")).toBe("1");
    expect(window.sessionStorage.getItem("docket-callout-dismissed:same-index:12")).toBe("1");
    first.unmount();
    renderWorkspace("/cases/12?tab=Docket");
    await screen.findByRole("heading", { name: "Court Docket" });
    expect(screen.queryByText("Same-index docket source followed")).toBeNull();
    window.sessionStorage.clear();
  });

  it("names the provider the service reports", async () => {
    docketCase("attorney", { ...DOCKET, provider: { name: "Courtlink" } });
    renderWorkspace("/cases/12?tab=Docket");
    expect(await screen.findByText("Courtlink mirror")).toBeVisible();
    expect(screen.getByRole("button", { name: "No Courtlink document ID" })).toBeVisible();
  });

  it("a court order confirmed and already held is stored at once and reloads the case", async () => {
    const seen = docketCase();
    server.use(
      http.post("*/api/cases/12/docket/1/acquire", () =>
        HttpResponse.json({ acquisition: { status: "already_acquired", document_id: 31 } }),
      ),
    );
    renderWorkspace("/cases/12?tab=Docket");
    await userEvent.click(await screen.findByRole("button", { name: "Request" }));
    const dialog = screen.getByRole("dialog", { name: "Request UniCourt document?" });
    for (const text of [
      "UniCourt needs to fetch this document from the court before Tarsel can ingest it.",
      "01/15/2024 · Rivera v. Skyline Builders",
      "Court retrieval can take several minutes or longer. Tarsel will continue even if you close this page.",
    ]) {
      expect(within(dialog).getByText(text)).toBeVisible();
    }
    const casesBefore = seen.filter((s) => s === "case").length;
    await userEvent.click(within(dialog).getByRole("button", { name: "Request document" }));
    expect(await screen.findByText("Docket document acquired")).toBeVisible();
    expect(
      screen.getByText(
        "Tarsel stored the PDF as document #31 and completed document intelligence. It is ready to read and query.",
      ),
    ).toBeVisible();
    await waitFor(() => expect(seen.filter((s) => s === "case").length).toBe(casesBefore + 1));
    await userEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByText("Docket document acquired")).toBeNull();
  });

  it("a working acquisition survives a change of tab", async () => {
    docketCase();
    server.use(
      http.post("*/api/cases/12/docket/1/acquire", () =>
        HttpResponse.json({ acquisition: { status: "queued", queue_id: "q-7" } }),
      ),
    );
    renderWorkspace("/cases/12?tab=Docket");
    await userEvent.click(await screen.findByRole("button", { name: "Request" }));
    await userEvent.click(screen.getByRole("button", { name: "Request document" }));
    expect(await screen.findByText("Fetching document from UniCourt")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Overview" }));
    await userEvent.click(screen.getByRole("button", { name: "Docket" }));
    expect(await screen.findByText("Fetching document from UniCourt")).toBeVisible();
    expect(
      screen.getByText(
        "Durable workflow accepted. You can leave this page; Tarsel will continue processing.",
      ),
    ).toBeVisible();
  });

  it("viewers read the docket without any write control", async () => {
    docketCase("viewer");
    renderWorkspace("/cases/12?tab=Docket");
    expect(await screen.findByRole("heading", { name: "Court Docket" })).toBeVisible();
    expect(screen.getByRole("button", { name: "Open doc" })).toBeVisible();
    for (const name of ["Refresh metadata", "Request", "Check verified links"]) {
      expect(screen.queryByRole("button", { name })).toBeNull();
    }
  });

  it.each([
    [
      HttpResponse.json({ detail: "Docket mirror offline" }, { status: 503 }),
      "Docket mirror offline",
    ],
    [HttpResponse.json({}, { status: 500 }), "Case docket API error: 500"],
  ])("a failed first read says the docket is unavailable", async (response, message) => {
    docketCase("attorney", response);
    renderWorkspace("/cases/12?tab=Docket");
    expect(await screen.findByText("Docket unavailable")).toBeVisible();
    expect(screen.getByText(message)).toBeVisible();
  });

  it("says when the mirror tables are missing or no rows were stored", async () => {
    docketCase("attorney", { case_id: 12, schema_ready: false, entries: [] });
    const view = renderWorkspace("/cases/12?tab=Docket");
    expect(await screen.findByText("Mirror schema pending")).toBeVisible();
    expect(screen.queryByText("UniCourt mirror")).toBeNull();
    view.unmount();
    docketCase("attorney", { case_id: 12, schema_ready: true, entries: [] });
    renderWorkspace("/cases/12?tab=Docket");
    expect(await screen.findByText("Docket mirror ready")).toBeVisible();
  });
});
