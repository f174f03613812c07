import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { caseSideReads, renderWorkspace } from "../../testSupport";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const location = () => screen.getByTestId("location").textContent ?? "";

const DOCUMENTS = [
  {
    document_id: 112,
    filename: "2024-03-01_scan_003_medical_records_final.pdf",
    document_type: "medical_record",
    document_date: "2024-03-01",
    created_at: "2024-03-05T10:00:00Z",
  },
  { document_id: 7, filename: "Exhibit 12.pdf", document_type: "photograph" },
  { document_id: 8, filename: "Docket sheet.pdf", document_type: "court_docket_printout" },
];

function caseWithDocuments(role = "attorney") {
  const telemetry: Array<{ name: string; metadata: Record<string, unknown> }> = [];
  server.use(...signedInBackend(meRecord({ role })), ...caseSideReads());
  // Registered last, so it answers before the signed-in backend's own telemetry handler.
  server.use(
    http.get("*/api/cases/12", () =>
      HttpResponse.json({ id: 12, case_caption: "Smith v. Jones", documents: DOCUMENTS }),
    ),
    http.post("*/api/telemetry/perf", async ({ request }) => {
      telemetry.push(...((await request.json()) as { events: typeof telemetry }).events);
      return new HttpResponse(null, { status: 202 });
    }),
  );
  return telemetry;
}

describe("DocumentsTab", () => {
  it("searches name and id, counting matches of the total", async () => {
    caseWithDocuments();
    renderWorkspace("/cases/12?tab=Documents&docs_view=list");
    const search = await screen.findByPlaceholderText("Search documents by name, type, or ID…");
    await userEvent.type(search, "12");
    expect(screen.getByText("2 of 3")).toBeVisible();
    expect(
      screen.getByRole("button", { name: `Preview ${DOCUMENTS[0].filename}` }),
    ).toHaveTextContent("Medical Records");
    expect(screen.getByRole("button", { name: "Preview Exhibit 12.pdf" })).toBeVisible();
    expect(screen.queryByRole("button", { name: "Preview Docket sheet.pdf" })).toBeNull();
    expect(new URL(location(), "http://x").searchParams.get("docs_query")).toBe("12");
    await userEvent.clear(search);
    await userEvent.type(search, "zzz");
    expect(screen.getByText("No documents match “zzz”")).toBeVisible();
  });

  it("a date answered 404 keeps the row's date and says correction is not available", async () => {
    const telemetry = caseWithDocuments();
    server.use(
      http.patch("*/api/cases/12/documents/112/date", () =>
        HttpResponse.json({ detail: "Not found" }, { status: 404 }),
      ),
    );
    renderWorkspace("/cases/12?tab=Documents&docs_view=timeline");
    const row = (await screen.findByText("Medical Records")).closest("li")!;
    await userEvent.click(within(row).getByRole("button", { name: "Set document date" }));
    const dialog = within(row).getByRole("dialog", { name: "Correct document date" });
    const field = within(dialog).getByLabelText("Document date");
    expect(field).toHaveFocus();
    await userEvent.clear(field);
    await userEvent.type(field, "2024-02-01");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save date" }));
    expect(
      await within(dialog).findByText(
        "Date correction isn’t available yet. The document was not changed.",
      ),
    ).toBeVisible();
    expect(within(dialog).getByRole("button", { name: "Close" })).toHaveFocus();
    expect(within(row).getByText("03/01/2024")).toBeVisible();
    await waitFor(() =>
      expect(telemetry).toContainEqual(
        expect.objectContaining({
          name: "case.document.date_correct",
          metadata: { case_id: 12, document_id: 112, status: 404 },
        }),
      ),
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(within(row).getByRole("button", { name: "Set document date" })).toHaveFocus();
  });

  it("a saved date shows at once and another failure shows its message", async () => {
    caseWithDocuments();
    let answer: () => Response = () =>
      HttpResponse.json({ detail: "`document_date` cannot be in the future." }, { status: 422 });
    server.use(http.patch("*/api/cases/12/documents/7/date", () => answer()));
    renderWorkspace("/cases/12?tab=Documents&docs_view=timeline");
    await userEvent.click(await screen.findByRole("button", { name: /No date extracted/ }));
    const row = screen.getByText("Exhibit 12").closest("li")!;
    await userEvent.click(within(row).getByRole("button", { name: "Set document date" }));
    const dialog = within(row).getByRole("dialog", { name: "Correct document date" });
    expect(within(dialog).getByRole("button", { name: "Save date" })).toBeDisabled();
    await userEvent.type(within(dialog).getByLabelText("Document date"), "2024-01-15");
    await userEvent.click(within(dialog).getByRole("button", { name: "Save date" }));
    expect(
      await within(dialog).findByText("`document_date` cannot be in the future."),
    ).toBeVisible();
    answer = () => HttpResponse.json({ document_id: 7, document_date: "2024-01-15" });
    await userEvent.click(within(dialog).getByRole("button", { name: "Save date" }));
    // Dated now, the document moves from under "No date extracted" into the timeline.
    const dated = await screen.findByRole("list", { name: "Dated documents" });
    await waitFor(() => expect(within(dated).getByText("Exhibit 12")).toBeVisible());
    expect(within(dated).getByText("01/15/2024")).toBeVisible();
    expect(screen.queryByRole("dialog", { name: "Correct document date" })).toBeNull();
  });

  it("two selected documents go to Ask Merid pinned in list order with the seed question", async () => {
    caseWithDocuments();
    let asked: unknown = null;
    server.use(
      http.post("*/api/chat/stream", async ({ request }) => {
        asked = await request.json();
        return new HttpResponse("", { status: 503 });
      }),
    );
    renderWorkspace("/cases/12?tab=Documents&docs_view=list&docs_query=.pdf");
    await userEvent.click(await screen.findByRole("checkbox", { name: "Select document 8" }));
    await userEvent.click(screen.getByRole("checkbox", { name: "Select document 112" }));
    const toolbar = screen.getByRole("toolbar", { name: "Document selection" });
    expect(within(toolbar).getByText("2 selected")).toBeVisible();
    await userEvent.click(within(toolbar).getByRole("button", { name: "Ask Merid" }));
    const params = new URL(location(), "http://x").searchParams;
    expect(params.get("sidecar")).toBe("ask");
    expect(params.getAll("doc")).toEqual(["112", "8"]);
    expect(params.get("docs_view")).toBe("list");
    expect(params.get("docs_query")).toBe(".pdf");
    await waitFor(() =>
      expect(asked).toMatchObject({
        query: "Review the selected case documents: document #112, document #8.",
      }),
    );
  });

  it("a viewer gets no date, reprocess or Ask Merid controls", async () => {
    caseWithDocuments("viewer");
    renderWorkspace("/cases/12?tab=Documents&docs_view=timeline");
    await userEvent.click(await screen.findByRole("checkbox", { name: "Select document 112" }));
    expect(screen.queryByRole("button", { name: "Set document date" })).toBeNull();
    const toolbar = screen.getByRole("toolbar", { name: "Document selection" });
    expect(within(toolbar).queryByRole("button", { name: "Ask Merid" })).toBeNull();
    expect(within(toolbar).getByRole("button", { name: "Open correspondence" })).toBeVisible();
  });

  it.each([
    ["attorney", true],
    ["viewer", false],
  ])(
    "the intake view gives an %s the folder intake locked to this case: %s",
    async (role, shown) => {
      caseWithDocuments(role);
      const sent: unknown[] = [];
      server.use(
        http.get("*/api/pipeline/intake/sources", () =>
          HttpResponse.json([{ source: "google_drive", label: "Google Drive" }]),
        ),
        http.post("*/api/pipeline/intake/manifest", async ({ request }) => {
          sent.push(await request.json());
          return HttpResponse.json({ file_count: 2 });
        }),
      );
      renderWorkspace("/cases/12?tab=Documents&docs_view=intake");
      await screen.findByRole("toolbar", { name: "Document selection" });
      if (!shown) {
        expect(screen.queryByRole("heading", { name: "Add a folder to this case" })).toBeNull();
        expect(screen.queryByLabelText("Folder link or ID")).toBeNull();
        return;
      }
      expect(
        await screen.findByRole("heading", { name: "Add a folder to this case" }),
      ).toBeVisible();
      expect(screen.getByText("TAR-12 · Current case")).toBeVisible();
      expect(screen.queryByRole("button", { name: "New case" })).toBeNull();
      expect(screen.queryByPlaceholderText("Search documents by name, type, or ID…")).toBeNull();
      await userEvent.type(screen.getByLabelText("Folder link or ID"), "F1");
      await userEvent.click(screen.getByRole("button", { name: "Preview folder" }));
      await waitFor(() => expect(sent).toEqual([expect.objectContaining({ case_id: 12 })]));
    },
  );

  it("a long case's search opens every folder and lists every match, newest first, selectable", async () => {
    const long = Array.from({ length: 260 }, (_, i) => ({
      document_id: 1000 + i,
      filename: `Report ${i}.pdf`,
      document_type: i % 2 === 0 ? "medical_record" : "ime_report",
      created_at: `2024-01-01T00:${String(Math.floor(i / 60)).padStart(2, "0")}:${String(i % 60).padStart(2, "0")}Z`,
    }));
    server.use(...signedInBackend(meRecord({ role: "attorney" })), ...caseSideReads());
    server.use(
      http.get("*/api/cases/12", () =>
        HttpResponse.json({ id: 12, case_caption: "Smith v. Jones", documents: long }),
      ),
    );
    renderWorkspace("/cases/12?tab=Documents");
    const search = await screen.findByPlaceholderText("Search documents by name, type, or ID…");
    await userEvent.type(search, "report");
    expect(screen.getByText("260 of 260")).toBeVisible();
    await waitFor(() => expect(document.querySelectorAll("[data-document-row]")).toHaveLength(260));
    const rows = [...document.querySelectorAll("[data-document-row]")].map((row) =>
      Number(row.getAttribute("data-document-row")),
    );
    const expected = [...long]
      .sort((a, b) => (a.created_at < b.created_at ? 1 : -1))
      .map((d) => d.document_id);
    expect([...rows].sort()).toEqual([...expected].sort());
    expect(rows.filter((id) => id % 2 === 0)).toEqual(expected.filter((id) => id % 2 === 0));
    await userEvent.click(screen.getByRole("checkbox", { name: "Select document 1000" }));
    expect(screen.getByRole("checkbox", { name: "Select document 1000" })).toBeChecked();
    expect(screen.getByText("1 selected")).toBeVisible();
  });
});
