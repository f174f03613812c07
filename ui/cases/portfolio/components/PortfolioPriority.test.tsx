import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderApp } from "@/test/renderApp";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import type { CaseListRecord } from "../types";

const CHEN: CaseListRecord = {
  id: 2,
  case_caption: "CHEN v. Skyline Corp",
  accident_date: "2019-09-10",
};
const PATEL: CaseListRecord = { id: 4, case_caption: "Patel v. Tower Cranes", is_priority: true };

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function groupOf(table: HTMLElement, caption: string): string | null {
  let group: string | null = null;
  for (const row of within(table).getAllByRole("row")) {
    if (row.hasAttribute("aria-expanded")) group = row.textContent;
    else if (row.textContent?.includes(caption)) return group;
  }
  return null;
}

describe("priority change", () => {
  it("sends is_priority true and moves the row only once the list is read again", async () => {
    let cases: CaseListRecord[] = [CHEN, PATEL];
    let gate: Promise<void> | null = null;
    let release!: () => void;
    const patches: unknown[] = [];
    server.use(
      ...signedInBackend(meRecord({ role: "attorney" })),
      http.get("*/api/messages/unread", () => HttpResponse.json({ counts: {} })),
      http.get("*/api/cases", async () => {
        if (gate) await gate;
        return HttpResponse.json({ cases });
      }),
      http.patch("*/api/cases/2", async ({ request }) => {
        patches.push(await request.json());
        cases = [{ ...CHEN, is_priority: true }, PATEL];
        gate = new Promise<void>((resolve) => (release = resolve));
        return HttpResponse.json({ ...CHEN, is_priority: true });
      }),
    );
    renderApp("/cases");
    const table = await screen.findByRole("treegrid", { name: "Cases" });
    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    await userEvent.click(
      within(table).getByRole("button", { name: "Raise Chen v. Skyline Corp to hot cases" }),
    );
    await waitFor(() => expect(patches).toEqual([{ is_priority: true }]));
    expect(groupOf(table, "Chen v. Skyline Corp")).toBe("2019(1)");
    release();
    await waitFor(() => expect(groupOf(table, "Chen v. Skyline Corp")).toBe("Hot Cases(2)"));
    expect(
      within(table).getByRole("button", { name: "Relegate Chen v. Skyline Corp from hot cases" }),
    ).toHaveAttribute("title", "Relegate back to its year of loss");
  });

  it.each([
    [
      "Raise Chen v. Skyline Corp to hot cases",
      2,
      { detail: "Case is locked" },
      "Could not raise Chen v. Skyline Corp: Case is locked",
    ],
    [
      "Relegate Patel v. Tower Cranes from hot cases",
      4,
      {},
      "Could not relegate Patel v. Tower Cranes: Case update error: 500",
    ],
  ])("a failed press of %j shows the banner and leaves the row", async (label, id, body, text) => {
    server.use(
      ...signedInBackend(meRecord({ role: "admin" })),
      http.get("*/api/messages/unread", () => HttpResponse.json({ counts: {} })),
      http.get("*/api/cases", () => HttpResponse.json([CHEN, PATEL])),
      http.patch(`*/api/cases/${id}`, () => HttpResponse.json(body, { status: 500 })),
    );
    renderApp("/cases");
    const table = await screen.findByRole("treegrid", { name: "Cases" });
    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    await userEvent.click(within(table).getByRole("button", { name: label }));
    expect(await screen.findByRole("alert")).toHaveTextContent(text);
    expect(groupOf(table, "Patel v. Tower Cranes")).toBe("Hot Cases(1)");
    expect(groupOf(table, "Chen v. Skyline Corp")).toBe("2019(1)");
  });
});
