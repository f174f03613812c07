import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import type { CaseRecord } from "@/cases/workspace/utils/caseRecord";
import { CasePosture } from "./CasePosture";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const record: CaseRecord = {
  id: 12,
  county: "St. Lawrence",
  court: "Supreme Court",
  case_status: "trial_ready",
  documents: [{ id: 40, original_filename: "Summons.pdf" }],
  field_corrections: [
    {
      id: 3,
      field: "county",
      old_value: "richmond",
      new_value: "St. Lawrence",
      source_document_id: 40,
      source_note: "COUNTY OF ST. LAWRENCE",
      at: "2026-03-05T15:00:00Z",
      corrected_by: "Marcus Reyes",
    },
    {
      id: 2,
      field: "case_status",
      old_value: "in_suit",
      new_value: "trial_ready",
      source_note: "header fact card edit",
      at: "2026-03-04T15:00:00Z",
      corrected_by: "Eleanor Whitcombe",
    },
    {
      id: 1,
      field: "county",
      old_value: null,
      new_value: "richmond",
      source_note: "header fact card edit",
      at: "2026-03-04T14:00:00Z",
      corrected_by: null,
    },
  ],
};

function cardOf(label: string): HTMLElement {
  const card = screen.getByText(label, { selector: "dt" }).closest("div.rounded-lg");
  if (!(card instanceof HTMLElement)) throw new Error(`no card ${label}`);
  return card;
}

describe("CasePosture", () => {
  it("shows each correctable field's own correction history on its card", async () => {
    renderWithQuery(
      <CasePosture caseId={12} caption="A v. B" record={record} canEdit={false} factColumns={2} />,
    );
    expect(screen.getByText("St. Lawrence County")).toBeVisible();

    const county = cardOf("County / venue");
    const summary = within(county).getByText(
      "Corrected by Marcus Reyes · Mar 5, 2026 · 2 corrections",
    );
    const history = within(county).getByRole("list", { name: "County / venue correction history" });
    expect(history).not.toBeVisible();
    await userEvent.click(summary);
    expect(history).toBeVisible();
    const items = within(history).getAllByRole("listitem");
    expect(items.map((li) => li.textContent)).toEqual([
      "richmond → St. LawrenceMarcus Reyes · Mar 5, 2026Source: Summons.pdf — COUNTY OF ST. LAWRENCE",
      "Not on file → richmondUnknown · Mar 4, 2026Source: header fact card edit",
    ]);

    const status = cardOf("Case status");
    expect(within(status).getByText("In Suit → Trial Ready")).toBeInTheDocument();
    expect(within(cardOf("Court")).queryByText(/Corrected by/)).toBeNull();
  });
});
