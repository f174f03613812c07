import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { MemoryRouter, Route, Routes } from "react-router";
import { Toaster } from "sonner";
import { testQueryClient } from "@/test/queryClient";
import { LocationProbe } from "@/test/renderApp";
import { CaseWorkspaceView } from "./components/CaseWorkspaceView";

/** The case page at `path` (e.g. "/cases/12?tab=Coverage") with its own query cache. */
export function renderWorkspace(path: string, client: QueryClient = testQueryClient()) {
  const view = render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/cases/:id" element={<CaseWorkspaceView />} />
          <Route path="/cases" element={<p>Portfolio page</p>} />
        </Routes>
        <LocationProbe />
      </MemoryRouter>
      <Toaster />
    </QueryClientProvider>,
  );
  return { ...view, client };
}

/** Quiet answers for the side reads every case page makes. */
export function caseSideReads(caseId = 12) {
  return [
    http.get("*/api/cases", () => HttpResponse.json([])),
    http.get(`*/api/cases/${caseId}/new-since-briefing`, () =>
      HttpResponse.json({ has_briefing: true, count: 0 }),
    ),
    http.get(`*/api/cases/${caseId}/assignments`, () => HttpResponse.json([])),
    http.get(`*/api/cases/${caseId}/messages`, () =>
      HttpResponse.json({ case_id: caseId, entries: [] }),
    ),
    // The case page follows its court docket from the moment it opens.
    http.get(`*/api/cases/${caseId}/docket`, () =>
      HttpResponse.json({ case_id: caseId, schema_ready: true, entries: [] }),
    ),
    http.get(`*/api/cases/${caseId}/coverages`, () => HttpResponse.json([])),
    http.get("*/api/workflows/templates", () => HttpResponse.json([])),
    http.get("*/api/workflows/runs", () => HttpResponse.json([])),
    http.get("*/api/silos", () => HttpResponse.json({ silos: [] })),
    http.get(`*/api/cases/${caseId}/labor-law-analysis`, () => HttpResponse.json(null)),
    http.get(`*/api/cases/${caseId}/labor-law-analysis/snapshots`, () =>
      HttpResponse.json({ detail: "Snapshot runtime is not active" }, { status: 503 }),
    ),
    http.get(`*/api/cases/${caseId}/pulse`, () =>
      HttpResponse.json({ case_id: caseId, snapshot: { available: false }, recent_changes: [] }),
    ),
    // A case whose pipeline has received nothing: the Documents tab shows no ingestion strip.
    http.get(`*/api/pipeline/case/${caseId}/integrity`, () => HttpResponse.json({ received: 0 })),
    http.get(`*/api/pipeline/case/${caseId}/integrity/breakdown`, () => HttpResponse.json({})),
    // The Ask Merid panel may send a shortcut question; an empty answer stream is enough here.
    http.post("*/api/chat/stream", () => new HttpResponse("", { status: 503 })),
  ];
}
