import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { caseSideReads, renderWorkspace } from "../../../testSupport";
import type { ReconcileCandidate } from "../../../utils/docket/types";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => {
  server.resetHandlers();
  vi.restoreAllMocks();
});
afterAll(() => server.close());

const ANSWER: ReconcileCandidate = {
  docket_entry_id: 21,
  document_id: 5,
  document_filename: "Verified Answer.pdf",
  document_type: "answer",
  document_date: "2024-03-02",
  candidate_key: "k-21-5",
  docket_number: 7,
  docket_filed_date: "2024-03-02",
  docket_title: "Verified Answer",
  tier: "doc_number",
  signals: ["NYSCEF #7", "same filing date"],
};
const ANSWER_MIRROR: ReconcileCandidate = {
  ...ANSWER,
  docket_entry_id: 22,
  candidate_key: "k-22-5",
  source_case_number: "150777/2024",
  tier: "mirror",
  signals: [],
};
const BILL: ReconcileCandidate = {
  docket_entry_id: 30,
  document_id: 9,
  document_filename: null,
  document_type: "bill_of_particulars",
  document_date: "not a date",
  candidate_key: "k-30-9",
  docket_title: null,
  tier: "title+date",
  signals: [],
};

interface Sent {
  path: string;
  body: Record<string, unknown> | null;
}

/**
 * Case 12 with a docket and the reconcile endpoints: each reconcile read answers the next
 * candidate list (the last repeats); `write` answers link, decline and unlink.
 */
function reconcileCase(
  reads: ReconcileCandidate[][],
  write: (path: string, body: Record<string, unknown> | null) => Response = () =>
    HttpResponse.json({}),
) {
  const sent: Sent[] = [];
  let n = 0;
  server.use(...signedInBackend(meRecord({ role: "attorney" })), ...caseSideReads());
  server.use(
    http.get("*/api/cases/12", () => HttpResponse.json({ id: 12, documents: [] })),
    http.get("*/api/cases/12/docket", () =>
      HttpResponse.json({ case_id: 12, schema_ready: true, entries: [] }),
    ),
    http.get("*/api/cases/12/docket/reconcile", () => {
      sent.push({ path: "reconcile", body: null });
      return HttpResponse.json({ candidates: reads[Math.min(n++, reads.length - 1)] });
    }),
    http.post("*/api/cases/12/docket/:entry/:action", async ({ request, params }) => {
      const text = await request.text();
      const body = text ? (JSON.parse(text) as Record<string, unknown>) : null;
      const path = `${params.entry}/${params.action}`;
      sent.push({ path, body });
      return write(path, body);
    }),
  );
  return {
    sent,
    reads: () => sent.filter((s) => s.path === "reconcile").length,
    writes: () => sent.filter((s) => s.path !== "reconcile"),
  };
}

async function openPanel() {
  renderWorkspace("/cases/12?tab=Docket");
  await userEvent.click(await screen.findByRole("button", { name: "Check verified links" }));
  return screen.findByRole("region", { name: "Verified documents already in this case" });
}

describe("DocketReconcilePanel", () => {
  it("groups candidates by existing document with their evidence", async () => {
    reconcileCase([[ANSWER, BILL, ANSWER_MIRROR]]);
    const panel = await openPanel();
    const groups = within(panel).getAllByRole("article");
    expect(groups).toHaveLength(2);
    const [answer, bill] = groups;
    expect(within(answer).getByText("Existing document #5 · matches 2 docket rows")).toBeVisible();
    expect(within(answer).getByText("03/02/2024 · answer")).toBeVisible();
    expect(within(answer).getByText("NYSCEF document #7 · 03/02/2024")).toBeVisible();
    expect(within(answer).getByText("NYSCEF document #7 · 03/02/2024 · 150777/2024")).toBeVisible();
    expect(within(answer).getByText("Exact NYSCEF document number")).toBeVisible();
    expect(within(answer).getByText("· NYSCEF #7")).toBeVisible();
    expect(within(answer).getByRole("button", { name: "Link all 2 rows" })).toBeVisible();
    expect(within(bill).getByText("bill_of_particulars", { selector: "p" })).toBeVisible();
    expect(within(bill).getByText("not a date · bill_of_particulars")).toBeVisible();
    expect(within(bill).getByText("Untitled docket document")).toBeVisible();
    expect(within(bill).getByText("Docket entry #30 · Date unavailable")).toBeVisible();
    expect(within(panel).getByRole("button", { name: "Link all 3 verified" })).toBeVisible();
  });

  it("a link answered for another entry marks both linked and drops both", async () => {
    const api = reconcileCase([[ANSWER, ANSWER_MIRROR, BILL]], () =>
      HttpResponse.json({ docket_entry_id: 22 }),
    );
    const panel = await openPanel();
    const row = within(panel).getByText("NYSCEF document #7 · 03/02/2024").closest("li")!;
    await userEvent.click(within(row as HTMLElement).getByRole("button", { name: "Link" }));
    await waitFor(() => expect(within(panel).getAllByRole("article")).toHaveLength(1));
    expect(api.writes()).toEqual([
      {
        path: "21/link",
        body: {
          document_id: 5,
          candidate_key: "k-21-5",
          docket_number: 7,
          source_case_number: null,
          docket_filed_date: "2024-03-02",
          docket_title: "Verified Answer",
          unicourt_document_id: null,
        },
      },
    ]);
    // One candidate in one group: no bulk link any more.
    expect(within(panel).queryByRole("button", { name: /Link all/ })).toBeNull();
  });

  it.each([
    [
      "a matching fresh candidate is linked instead",
      [{ ...ANSWER, docket_entry_id: 41 }],
      ["21/link", "41/link"],
      null,
    ],
    [
      "without a match the error stays",
      [{ ...ANSWER, docket_entry_id: 41, docket_number: 8 }],
      ["21/link"],
      "Docket row no longer unlinked",
    ],
  ])("a stale link re-reads the candidates: %s", async (_name, fresh, links, error) => {
    const api = reconcileCase(
      [
        [ANSWER, BILL],
        [...fresh, BILL],
      ],
      (path) =>
        path === "21/link"
          ? HttpResponse.json({ detail: "Docket row no longer unlinked" }, { status: 409 })
          : HttpResponse.json({}),
    );
    const panel = await openPanel();
    const row = within(panel).getByText("Verified Answer", { selector: "li p" }).closest("li")!;
    await userEvent.click(within(row as HTMLElement).getByRole("button", { name: "Link" }));
    await waitFor(() => expect(api.writes().map((w) => w.path)).toEqual(links));
    expect(api.reads()).toBe(2);
    if (error) expect(await within(panel).findByRole("alert")).toHaveTextContent(error);
    else await waitFor(() => expect(within(panel).getAllByRole("article")).toHaveLength(1));
  });

  it("a declined candidate leaves at once and the cached candidates are dropped", async () => {
    const api = reconcileCase([[ANSWER, BILL]]);
    const panel = await openPanel();
    const bill = within(panel).getAllByRole("article")[1];
    await userEvent.click(within(bill).getByRole("button", { name: "Decline" }));
    await waitFor(() => expect(within(panel).getAllByRole("article")).toHaveLength(1));
    expect(api.writes()[0]).toMatchObject({
      path: "30/decline",
      body: { document_id: 9, candidate_key: "k-30-9", reason: "incorrect_match" },
    });
    await userEvent.click(screen.getByRole("button", { name: "Overview" }));
    await userEvent.click(screen.getByRole("button", { name: "Docket" }));
    expect(await screen.findByRole("button", { name: "Check verified links" })).toBeVisible();
  });

  it("within 60 seconds the tab remembers the count; after that it asks again", async () => {
    const api = reconcileCase([[ANSWER, BILL]]);
    await openPanel();
    await userEvent.click(screen.getByRole("button", { name: "Overview" }));
    await userEvent.click(screen.getByRole("button", { name: "Docket" }));
    await userEvent.click(
      await screen.findByRole("button", { name: "2 candidate matches — review" }),
    );
    await screen.findByRole("region", { name: "Verified documents already in this case" });
    expect(api.reads()).toBe(1);

    const now = Date.now();
    vi.spyOn(Date, "now").mockReturnValue(now + 60_001);
    await userEvent.click(screen.getByRole("button", { name: "Overview" }));
    await userEvent.click(screen.getByRole("button", { name: "Docket" }));
    expect(await screen.findByRole("button", { name: "Check verified links" })).toBeVisible();
  });

  it("links every candidate after the bulk confirmation, one at a time", async () => {
    const api = reconcileCase([[ANSWER, ANSWER_MIRROR, BILL]]);
    const panel = await openPanel();
    await userEvent.click(within(panel).getByRole("button", { name: "Link all 3 verified" }));
    const dialog = screen.getByRole("dialog", { name: "Link all 3 docket entries?" });
    expect(
      within(dialog).getByText(
        "This links 3 entries one at a time and can take a while on a large docket. Entries can only be unlinked individually afterward — there is no bulk undo.",
      ),
    ).toBeVisible();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    await userEvent.click(within(panel).getByRole("button", { name: "Link all 3 verified" }));
    await userEvent.click(screen.getByRole("button", { name: "Link 3 entries" }));
    await waitFor(() =>
      expect(api.writes().map((w) => w.path)).toEqual(["21/link", "22/link", "30/link"]),
    );
    expect(
      await screen.findByText("No unlinked docket rows match a document already in this case."),
    ).toBeVisible();
  });

  it("a failed read is told with a way to check again", async () => {
    server.use(...signedInBackend(meRecord({ role: "attorney" })), ...caseSideReads());
    server.use(
      http.get("*/api/cases/12", () => HttpResponse.json({ id: 12, documents: [] })),
      http.get("*/api/cases/12/docket/reconcile", () => HttpResponse.json({}, { status: 500 })),
    );
    renderWorkspace("/cases/12?tab=Docket");
    await userEvent.click(await screen.findByRole("button", { name: "Check verified links" }));
    expect(
      await screen.findByText("Could not check links: Docket reconcile error: 500"),
    ).toBeVisible();
    expect(screen.getByRole("button", { name: "Re-check" })).toBeVisible();
  });
});
