import { screen } from "@testing-library/react";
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

function overview(pulse: () => Response, role = "attorney") {
  server.use(
    http.get("*/api/cases/12/pulse", pulse),
    ...signedInBackend(meRecord({ role })),
    ...caseSideReads(),
    http.get("*/api/cases/12", () => HttpResponse.json({ id: 12, case_caption: "Smith v. Jones" })),
  );
  renderWorkspace("/cases/12");
}

const pulse = {
  case_id: 12,
  snapshot: {
    available: true,
    has_snapshot: true,
    id: 3,
    version: 2,
    created_at: "2026-03-01T10:00:00Z",
    is_stale: true,
  },
  projection_freshness: [
    {
      projection: "deposition_intelligence",
      rows: 1,
      last_built_at: "2026-03-01T10:00:00Z",
      latest_assertion_at: "2026-03-03T10:00:00Z",
      stale: true,
    },
    { projection: "medical_timeline", rows: 0 },
  ],
  recent_changes: [
    { kind: "snapshot_stale", at: "2026-03-03T10:00:00Z", snapshot_id: 3, label: "Snapshot v2" },
    {
      kind: "document_added",
      at: "2026-03-02T10:00:00Z",
      document_id: 41,
      label: "Smith deposition",
    },
    { kind: "classification_promoted", label: "Medical record" },
  ],
};

describe("MatterPulsePanel", () => {
  it.each<[string, () => Response]>([
    ["a case id sent as text", () => HttpResponse.json({ ...pulse, case_id: "12" })],
    ["a failed read", () => HttpResponse.json({ detail: "down" }, { status: 502 })],
  ])("%s leaves the panel unavailable", async (_name, answer) => {
    overview(answer);
    expect(
      await screen.findByText(
        "Matter pulse is unavailable right now. The rest of the case is unaffected.",
      ),
    ).toBeVisible();
  });

  it("shows snapshot, projections and changes, each change opening what it names", async () => {
    overview(() => HttpResponse.json(pulse));
    expect(await screen.findByText("Marked stale by newer case material.")).toBeVisible();
    expect(screen.getByText("v2")).toBeVisible();
    expect(
      screen.getByText("1 row · built Mar 1, 2026 · evidence updated Mar 3, 2026"),
    ).toBeVisible();
    expect(screen.getByText("Not built for this case.")).toBeVisible();
    expect(screen.getByText("Classification")).toBeVisible();
    expect(screen.queryByRole("button", { name: /Medical record/ })).toBeNull();

    await userEvent.click(screen.getByRole("button", { name: /Snapshot v2/ }));
    expect(screen.getByTestId("location").textContent).toContain("tab=Modules");
  });

  it("puts the update and briefing controls in the header for writers only", async () => {
    overview(() => HttpResponse.json(pulse));
    expect(await screen.findByRole("button", { name: "Update Intelligence" })).toBeEnabled();
    expect(screen.getByRole("button", { name: "Regenerate Briefing" })).toBeEnabled();
  });

  it("hides them from a viewer", async () => {
    overview(() => HttpResponse.json(pulse), "viewer");
    expect(await screen.findByText("Matter Pulse")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Update Intelligence" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Regenerate Briefing" })).toBeNull();
  });
});
