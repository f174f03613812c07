import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { caseSideReads, renderWorkspace } from "../../testSupport";

beforeAll(() => server.listen({ onUnhandledRequest: "bypass" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const location = () => screen.getByTestId("location").textContent ?? "";

const snapshot = (over: Record<string, unknown> = {}) => ({
  id: 7,
  case_id: "12",
  application_payload: { case_id: "12" },
  snapshot_version: 3,
  snapshot_digest: "sha256:0123456789abcdef0123456789",
  created_at: "2026-03-02T10:00:00Z",
  review_state: "unreviewed",
  memo_projection: {
    conclusion: { statement: "Owner liability under §240(1) is contestable." },
    applications: [
      {
        edge_id: "e1",
        proposition: "The ladder was an adequate safety device",
        fact_ref: "f1",
        direction: "supports_defense",
        confidence: 0.82,
        authority_refs: ["a1"],
        rationale: "Inspected that morning",
      },
    ],
    law: {
      authority_refs: ["a1"],
      current_law_status: "requires_attorney_official_source_receipt",
    },
  },
  source_index: {
    facts: {
      f1: {
        document_id: 41,
        verbatim_quote: "I checked the ladder before I climbed",
        locator: { page_number: 4, char_start: 120, char_end: 180 },
      },
    },
    authorities: { a1: { caption: "Blake v. Neighborhood Hous. Servs.", citation: "1 NY3d 280" } },
  },
  ...over,
});

function defenseCase(
  snapshots: () => Response,
  record: Record<string, unknown> = {},
  role = "attorney",
) {
  server.use(
    http.get("*/api/cases/12/labor-law-analysis/snapshots", snapshots),
    ...signedInBackend(meRecord({ role })),
    ...caseSideReads(),
    http.get("*/api/cases/12", () =>
      HttpResponse.json({ id: 12, case_caption: "Smith v. Jones", ...record }),
    ),
  );
}

describe("sealed snapshot", () => {
  it.each<[string, () => Response, string]>([
    [
      "a 503 is the runtime not being active",
      () => HttpResponse.json({}, { status: 503 }),
      "The snapshot runtime is not active in this environment.",
    ],
    [
      "a payload of another case cannot be verified",
      () => HttpResponse.json([snapshot({ application_payload: { case_id: "13" } })]),
      "The sealed snapshot could not be verified for this case.",
    ],
    [
      "a failed read cannot be verified",
      () => HttpResponse.json({ detail: "boom" }, { status: 500 }),
      "The sealed snapshot could not be verified for this case.",
    ],
    [
      "an empty list has no snapshot",
      () => HttpResponse.json([]),
      "No sealed application snapshot exists for this case yet.",
    ],
  ])("%s", async (_name, answer, text) => {
    defenseCase(answer);
    renderWorkspace("/cases/12?tab=Defense");
    expect(await screen.findByText(text)).toBeVisible();
  });

  it("shows the current snapshot, opens a fact's source and records a review", async () => {
    let reviewed: unknown = null;
    let state = "unreviewed";
    defenseCase(() =>
      HttpResponse.json([
        snapshot({ id: 6, superseded_by_id: 7, snapshot_version: 2 }),
        snapshot({ review_state: state }),
      ]),
    );
    server.use(
      http.post("*/api/cases/12/labor-law-analysis/snapshots/7/review", async ({ request }) => {
        reviewed = await request.json();
        state = "approved";
        return HttpResponse.json(snapshot({ review_state: state }));
      }),
    );
    renderWorkspace("/cases/12?tab=Defense");
    expect(await screen.findByText("Defense Brief — Application snapshot v3")).toBeVisible();
    expect(screen.getByText("Freshness unverified")).toBeVisible();
    expect(screen.getByText("“I checked the ladder before I climbed”")).toBeVisible();
    expect(screen.getByText("Attorney rationale: Inspected that morning")).toBeVisible();
    expect(
      screen.getByText("Current-law status: attorney official-source receipt required."),
    ).toBeVisible();

    await userEvent.click(screen.getByRole("button", { name: "Approve" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Approve" })).toBeDisabled());
    expect(reviewed).toEqual({ decision: "approved" });
    expect(screen.getByText("Approved")).toBeVisible();

    await userEvent.click(screen.getByRole("button", { name: "Doc #41 p.4 · chars 120–180" }));
    expect(location()).toContain("tab=Documents");
  });

  it("shows a refused review's detail", async () => {
    defenseCase(() => HttpResponse.json([snapshot()]));
    server.use(
      http.post("*/api/cases/12/labor-law-analysis/snapshots/7/review", () =>
        HttpResponse.json(
          { detail: "Only the case's attorneys may review its snapshot" },
          { status: 403 },
        ),
      ),
    );
    renderWorkspace("/cases/12?tab=Defense");
    await userEvent.click(await screen.findByRole("button", { name: "Reject" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Only the case's attorneys may review its snapshot",
    );
  });

  it("offers a viewer no review and no briefing generation", async () => {
    defenseCase(() => HttpResponse.json([snapshot()]), {}, "viewer");
    renderWorkspace("/cases/12?tab=Defense");
    expect(await screen.findByText("Defense Brief — Application snapshot v3")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Approve" })).toBeNull();
    expect(screen.getByText("No briefing generated yet")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Generate Briefing" })).toBeNull();
  });
});

describe("briefing", () => {
  it("splits the sections, opens the first, and opens a cited passage in the Documents viewer", async () => {
    defenseCase(() => HttpResponse.json([]), {
      case_briefing: {
        briefing_text:
          '== SECTION 1: Liability ==\nHe said "the ladder kicked out from under me" [Doc #12 ch.3 p.4]\n|---|---|\n== SECTION 2: Damages ==\nTwo surgeries.',
        generated_at: "2026-03-04T12:00:00Z",
      },
      action_items: [
        {
          id: 1,
          action: "Depose the foreman",
          deadline: "2026-04-01",
          priority: "high",
          status: "not_started",
        },
      ],
    });
    renderWorkspace("/cases/12?tab=Defense");
    const liability = await screen.findByRole("button", { name: "Liability" });
    expect(liability).toHaveAttribute("aria-expanded", "true");
    expect(screen.queryByRole("button", { name: "Summary" })).toBeNull();
    expect(screen.getByRole("button", { name: "Damages" })).toHaveAttribute(
      "aria-expanded",
      "false",
    );
    expect(screen.queryByText("Two surgeries.")).toBeNull();
    expect(screen.getByText("Generated briefing · as of Mar 4, 2026")).toBeVisible();
    expect(screen.getByText("Due: 04/01/2026")).toBeVisible();
    expect(screen.getByText("not started")).toBeVisible();

    await userEvent.click(screen.getByRole("button", { name: "Damages" }));
    expect(screen.getByText("Two surgeries.")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "#12 ch.3 p.4" }));
    expect(location()).toContain("tab=Documents");
  });

  it("generates a missing briefing and says why the service refused it", async () => {
    defenseCase(() => HttpResponse.json([]));
    server.use(
      http.post("*/api/pipeline/case/12/brief", () =>
        HttpResponse.json(
          { detail: "The case has no extracted documents to brief from" },
          { status: 409 },
        ),
      ),
    );
    renderWorkspace("/cases/12?tab=Defense");
    await userEvent.click(await screen.findByRole("button", { name: "Generate Briefing" }));
    const panel = screen.getByText("No briefing generated yet").closest("section") as HTMLElement;
    expect(await within(panel).findByRole("alert")).toHaveTextContent(
      "The case has no extracted documents to brief from",
    );
    expect(within(panel).getByRole("button", { name: "Generate Briefing" })).toBeEnabled();
  });
});
