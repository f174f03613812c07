import { useQuery, type QueryClient } from "@tanstack/react-query";
import { act, screen, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { Profiler, useState, type ReactNode } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { caseDetailQuery } from "@/core/cases/caseDetailQuery";
import { queryKeys } from "@/core/queryKeys";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import type { RefreshSignal } from "@/cases/workspace/utils/refresh/signal";
import { LaborLawCard } from "../laborlaw/LaborLawCard";
import { MatterPulsePanel } from "../pulse/MatterPulsePanel";
import { CaseRefreshWatcher } from "./CaseRefreshWatcher";
import {
  createRefreshSignalStore,
  RefreshSignalContext,
  type RefreshSignalStore,
} from "./refreshStore";
import { useRefreshAcknowledgement } from "./useRefreshAcknowledgement";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const settle = () => act(() => new Promise((r) => setTimeout(r, 30)));

describe("refresh acknowledgement", () => {
  const signal = (cursor: string, tick: number, caseId = 12): RefreshSignal => ({
    caseId,
    cursor,
    tick,
  });

  function View({ reload, loaded = true }: { reload: () => Promise<boolean>; loaded?: boolean }) {
    useRefreshAcknowledgement({ caseId: 12, loaded, reload });
    return null;
  }

  // Each row: the signal current when the view opens, the signals that follow, the outcome of
  // each reload the view starts, and how many reloads it made.
  it.each<[string, RefreshSignal | null, (RefreshSignal | null)[], boolean[], number]>([
    [
      "one change, seen many times, reloads once",
      null,
      [signal("a", 1), signal("a", 2), signal("a", 3)],
      [true],
      1,
    ],
    [
      "two changes reload twice",
      null,
      [signal("a", 1), signal("b", 2), signal("b", 3)],
      [true, true],
      2,
    ],
    [
      "a failed reload is retried at the next tick, then never again",
      null,
      [signal("a", 1), signal("a", 2), signal("a", 3), signal("a", 4)],
      [false, true],
      2,
    ],
    [
      "a change from before the view opened costs no reload",
      signal("a", 1),
      [signal("a", 2), signal("a", 3)],
      [],
      0,
    ],
    ["another case's signal is ignored", null, [signal("a", 1, 13), signal("a", 2, 13)], [], 0],
    ["a cleared signal costs nothing", null, [null, null], [], 0],
  ])("%s", async (_name, initial, signals, outcomes, reloads) => {
    const store = createRefreshSignalStore();
    store.setState({ signal: initial });
    const results = [...outcomes];
    const reload = vi.fn(() => Promise.resolve(results.shift() ?? true));
    renderWithQuery(
      <RefreshSignalContext.Provider value={store}>
        <View reload={reload} />
      </RefreshSignalContext.Provider>,
    );
    for (const s of signals) {
      act(() => store.setState({ signal: s }));
      await settle();
    }
    expect(reload).toHaveBeenCalledTimes(reloads);
  });

  it("waits for the view's data before it reloads, and counts the first load for the change", async () => {
    const store = createRefreshSignalStore();
    const reload = vi.fn(() => Promise.resolve(true));
    const { rerender } = renderWithQuery(
      <RefreshSignalContext.Provider value={store}>
        <View reload={reload} loaded={false} />
      </RefreshSignalContext.Provider>,
    );
    act(() => store.setState({ signal: signal("a", 1) }));
    await settle();
    rerender(
      <RefreshSignalContext.Provider value={store}>
        <View reload={reload} loaded />
      </RefreshSignalContext.Provider>,
    );
    await settle();
    expect(reload).toHaveBeenCalledTimes(1);
  });
});

describe("case refresh watcher", () => {
  let pulse: Record<string, unknown>;
  const counts = { analysis: 0, caseRecord: 0 };

  function handlers() {
    counts.analysis = 0;
    counts.caseRecord = 0;
    server.use(
      http.get("*/api/cases/12/pulse", () => HttpResponse.json(pulse)),
      http.get("*/api/cases/12/labor-law-analysis", () => {
        counts.analysis += 1;
        return HttpResponse.json({ case_id: "12", benchmark_venue: "Kings" });
      }),
      http.get("*/api/cases/12", () => {
        counts.caseRecord += 1;
        return HttpResponse.json({ id: 12 });
      }),
    );
  }

  function CaseReader() {
    useQuery(caseDetailQuery(12));
    return null;
  }

  function Page({ store, children }: { store: RefreshSignalStore; children: ReactNode }) {
    return (
      <RefreshSignalContext.Provider value={store}>
        <CaseRefreshWatcher caseId={12} store={store} />
        <CaseReader />
        {children}
      </RefreshSignalContext.Provider>
    );
  }

  const poll = async (client: QueryClient) => {
    await act(() => client.refetchQueries({ queryKey: queryKeys.casePulse(12) }));
    await settle();
  };

  it("reloads the case and each view once per change; an unchanged pulse re-renders no view", async () => {
    pulse = { case_id: 12, snapshot: { available: true, has_snapshot: false }, recent_changes: [] };
    handlers();
    const renders = { panel: 0, card: 0 };
    const store = createRefreshSignalStore();
    const { client } = renderWithQuery(
      <Page store={store}>
        <Profiler id="panel" onRender={() => (renders.panel += 1)}>
          <MatterPulsePanel caseId={12} onOpenDocument={() => {}} onOpenModules={() => {}} />
        </Profiler>
        <Profiler id="card" onRender={() => (renders.card += 1)}>
          <LaborLawCard caseId={12} venueName={null} onOpenDocument={() => {}} />
        </Profiler>
      </Page>,
    );
    expect(await screen.findByText("No application snapshot yet.")).toBeVisible();
    expect(await screen.findByText("M5 Legal Facts-to-Law Engine")).toBeVisible();
    await settle();
    const before = { ...renders };
    expect(counts).toEqual({ analysis: 1, caseRecord: 1 });

    await poll(client);
    await poll(client);
    expect(renders).toEqual(before);
    expect(counts).toEqual({ analysis: 1, caseRecord: 1 });

    pulse = {
      ...pulse,
      recent_changes: [
        {
          kind: "document_added",
          at: "2026-03-02T10:00:00Z",
          document_id: 41,
          label: "Deposition",
        },
      ],
    };
    await poll(client);
    await waitFor(() => expect(counts).toEqual({ analysis: 2, caseRecord: 2 }));
    expect(await screen.findByText("Deposition")).toBeVisible();

    await poll(client);
    await poll(client);
    expect(counts).toEqual({ analysis: 2, caseRecord: 2 });
  });

  it("signals nothing for the first pulse of the next case", async () => {
    pulse = { case_id: 12, recent_changes: [] };
    handlers();
    server.use(
      http.get("*/api/cases/13/pulse", () =>
        HttpResponse.json({ case_id: 13, recent_changes: [{ kind: "x" }] }),
      ),
      http.get("*/api/cases/13", () => HttpResponse.json({ id: 13 })),
    );
    const store = createRefreshSignalStore();
    function Switcher() {
      const [caseId, setCaseId] = useState(12);
      return (
        <>
          <button type="button" onClick={() => setCaseId(13)}>
            next
          </button>
          <CaseRefreshWatcher caseId={caseId} store={store} />
        </>
      );
    }
    renderWithQuery(
      <RefreshSignalContext.Provider value={store}>
        <Switcher />
      </RefreshSignalContext.Provider>,
    );
    await settle();
    act(() => screen.getByRole("button", { name: "next" }).click());
    await settle();
    expect(store.getState().signal).toBeNull();
  });
});
