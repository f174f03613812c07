import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { renderWithQuery } from "@/test/queryClient";
import { caseSideReads, renderWorkspace } from "../../testSupport";
import { createRefreshSignalStore, RefreshSignalContext } from "../refresh/refreshStore";
import { LaborLawCard } from "./LaborLawCard";

beforeAll(() => server.listen({ onUnhandledRequest: "bypass" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function modulesCase(analysis: () => Response, record: Record<string, unknown> = {}) {
  server.use(
    http.get("*/api/cases/12/labor-law-analysis", analysis),
    ...signedInBackend(meRecord()),
    ...caseSideReads(),
    http.get("*/api/cases/12", () => HttpResponse.json({ id: 12, county: "Kings", ...record })),
  );
  renderWorkspace("/cases/12?tab=Modules");
}

const analysis = {
  case_id: "12",
  benchmark_venue: "Bronx",
  record_status_summary: "Triable issues on the ladder's adequacy",
  has_triable_fact_issue: true,
  section_240_1_result: { evidence_state: "evidence_present" },
  element_breakdown: {
    "240(1)": {
      evidence_state: "evidence_present",
      factual_summary: "Plaintiff fell from an unsecured A-frame ladder.",
      supporting_passages: [
        {
          passage_id: "p1",
          document_id: 41,
          citation_text: "Smith Dep. 44:3",
          verbatim_quote: "it just kicked out",
        },
      ],
    },
    "241(6)": { evidence_state: "disputed", explanation: "Overhead hazard contested." },
  },
  cross_references: [{ topic: "Comparative fault", details: "No bar under §240(1)." }],
};

describe("LaborLawCard", () => {
  it.each<[string, () => Response, string]>([
    [
      "an analysis keyed by number is not bound",
      () => HttpResponse.json({ ...analysis, case_id: 12 }),
      "Analysis is not bound to this case.",
    ],
    [
      "an empty answer is no evaluation",
      () => HttpResponse.json(null),
      "No statutory evaluation recorded for this case.",
    ],
    [
      "a failure shows its detail",
      () => HttpResponse.json({ detail: "Analysis store offline" }, { status: 500 }),
      "Analysis store offline",
    ],
  ])("%s", async (_name, answer, text) => {
    modulesCase(answer);
    expect(await screen.findByText(text)).toBeVisible();
  });

  it("opens §240(1) with its evidence, toggles rows one at a time and opens a passage", async () => {
    modulesCase(() => HttpResponse.json(analysis));
    expect(await screen.findByText("Kings Supreme Court")).toBeVisible();
    expect(
      screen.getByText("Record Status: Triable issues on the ladder's adequacy"),
    ).toHaveAttribute("data-tone", "amber");
    const first = screen.getByRole("button", { name: /NY Labor Law §240\(1\)/ });
    expect(first).toHaveAttribute("aria-expanded", "true");
    expect(screen.getByText("Plaintiff fell from an unsecured A-frame ladder.")).toBeVisible();
    expect(screen.getAllByText("Pending Record Data")).toHaveLength(3);

    const pending = screen.getByRole("button", { name: /NY Labor Law §240\(2\)/ });
    await userEvent.click(pending);
    expect(pending).toHaveAttribute("aria-expanded", "true");
    expect(first).toHaveAttribute("aria-expanded", "false");
    await userEvent.click(pending);
    expect(pending).toHaveAttribute("aria-expanded", "false");

    const disputed = screen.getByRole("button", { name: /NY Labor Law §241\(6\)/ });
    disputed.focus();
    await userEvent.keyboard("{Enter}");
    expect(screen.getByText("Overhead hazard contested.")).toBeVisible();
    expect(screen.getByText("Comparative fault")).toBeVisible();

    await userEvent.click(first);
    await userEvent.click(screen.getByRole("button", { name: /Smith Dep\. 44:3/ }));
    expect(screen.getByTestId("location").textContent).toContain("tab=Documents");
  });
});

it("reopens §240(1) when a change reloads an analysis whose evidence is present", async () => {
  let reads = 0;
  server.use(
    http.get("*/api/cases/12/labor-law-analysis", () => {
      reads += 1;
      return HttpResponse.json(analysis);
    }),
  );
  const store = createRefreshSignalStore();
  renderWithQuery(
    <RefreshSignalContext.Provider value={store}>
      <LaborLawCard caseId={12} venueName={null} onOpenDocument={() => {}} />
    </RefreshSignalContext.Provider>,
  );
  const first = await screen.findByRole("button", { name: /NY Labor Law §240\(1\)/ });
  await userEvent.click(first);
  expect(first).toHaveAttribute("aria-expanded", "false");
  act(() => store.setState({ signal: { caseId: 12, cursor: "changed", tick: 1 } }));
  await waitFor(() => expect(reads).toBe(2));
  await waitFor(() => expect(first).toHaveAttribute("aria-expanded", "true"));
});
