import { QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { testQueryClient } from "@/test/queryClient";
import type { DocketEntry, DocketResponse } from "../../utils/docket/types";
import { useDocketFrame } from "./useDocketFrame";

type Answer = { status?: number; body: unknown };

/** The service as a script: each docket read takes the next answer (the last one repeats). */
function service(dockets: Answer[], writes: Record<string, Answer> = {}) {
  const calls: string[] = [];
  let read = 0;
  vi.stubGlobal(
    "fetch",
    vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
      const path = new URL(String(input), "http://localhost").pathname;
      const call = `${init?.method ?? "GET"} ${path}`;
      calls.push(call);
      const answer =
        call === "GET /api/cases/12/docket"
          ? dockets[Math.min(read++, dockets.length - 1)]
          : (writes[call] ?? { status: 404, body: {} });
      // A settled body, so that fake timers alone decide when reads happen.
      const status = answer.status ?? 200;
      return {
        ok: status >= 200 && status < 300,
        status,
        json: () => Promise.resolve(structuredClone(answer.body)),
      } as Response;
    }),
  );
  return {
    calls,
    count: (call: string) => calls.filter((c) => c === call).length,
  };
}

function mount(onCaseChanged = vi.fn()) {
  const client = testQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  const view = renderHook(() => useDocketFrame(12, onCaseChanged), { wrapper });
  return { ...view, onCaseChanged };
}

// The query cache tells its views on short timers; each step lets those run too.
const elapse = (ms: number) =>
  act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
    for (let i = 0; i < 10; i++) await vi.advanceTimersByTimeAsync(1);
  });
const READ = "GET /api/cases/12/docket";
const REFRESH = "POST /api/cases/12/docket/refresh";
const down: Answer = { status: 503, body: { detail: "Docket mirror unavailable" } };
const docket = (fields: Partial<DocketResponse> = {}, entries: DocketEntry[] = []): Answer => ({
  body: { case_id: 12, schema_ready: true, entries, ...fields },
});

beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("the docket poll of the case page", () => {
  it("stops after six failed reads; Refresh metadata reconnects without a second refresh", async () => {
    const api = service([docket({ refresh: { status: "queued" } }), down]);
    const { result } = mount();
    await elapse(0);
    expect(result.current.docket?.refresh?.status).toBe("queued");

    await elapse(300_000);
    expect(api.count(READ)).toBe(7);
    expect(result.current.health).toBe("halted");
    expect(result.current.docket?.refresh?.status).toBe("queued");
    expect(result.current.loadError).toBeNull();
    await elapse(60_000);
    expect(api.count(READ)).toBe(7);

    act(() => result.current.pressRefresh());
    expect(result.current.health).toBe("ok");
    await elapse(1000);
    expect(api.count(READ)).toBe(8);
    expect(api.count(REFRESH)).toBe(0);
  });

  it("reconnects at the third failure and recovers on the next success", async () => {
    const queued = docket({ refresh: { status: "refreshing" } });
    const api = service([queued, down, down, down, queued]);
    const { result } = mount();
    await elapse(1000 + 10_000 + 15_000);
    expect(api.count(READ)).toBe(4);
    expect(result.current.health).toBe("reconnecting");
    await elapse(20_000);
    expect(result.current.health).toBe("ok");
  });

  it("reads again at once when the page becomes visible, with a fresh schedule", async () => {
    const api = service([docket({ refresh: { status: "queued" } }), down]);
    const { result } = mount();
    await elapse(1000 + 10_000 + 15_000);
    expect(result.current.health).toBe("reconnecting");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(result.current.health).toBe("ok");
    await elapse(0);
    expect(api.count(READ)).toBe(5);
    await elapse(1000);
    expect(api.count(READ)).toBe(6);
  });

  it("sends a refresh when none is under way, then reads the docket again", async () => {
    const api = service([docket({ refresh: { status: "complete", progress_message: "Synced" } })], {
      [REFRESH]: { status: 202, body: {} },
    });
    const { result } = mount();
    await elapse(0);
    act(() => result.current.pressRefresh());
    await elapse(0);
    expect(api.count(REFRESH)).toBe(1);
    expect(api.count(READ)).toBe(2);
    expect(result.current.loading).toBe(false);
  });

  it("records a failed refresh without touching the docket", async () => {
    service([docket()], { [REFRESH]: { status: 502, body: {} } });
    const { result } = mount();
    await elapse(0);
    act(() => result.current.pressRefresh());
    await elapse(0);
    expect(result.current.refreshError?.message).toBe("Case docket refresh error: 502");
    expect(result.current.docket).not.toBeNull();
  });
});

describe("an acquisition followed by the case page", () => {
  const entry: DocketEntry = {
    id: 5,
    entry_kind: "document",
    document_name: "Verified Bill of Particulars",
    can_acquire: true,
  };
  const ACQUIRE = "POST /api/cases/12/docket/5/acquire";

  it("moves from accepted through progress to stored, then reloads the case once", async () => {
    const api = service(
      [
        docket({}, [entry]),
        docket({}, [{ ...entry, queue_status: "downloading", queue_progress: "Downloading PDF" }]),
        docket({}, [{ ...entry, queue_status: "processing" }]),
        docket({}, [{ ...entry, acquisition_status: "acquired", linked_document_id: 91 }]),
      ],
      { [ACQUIRE]: { body: { acquisition: { status: "queued", queue_id: "q-1" } } } },
    );
    const { result, onCaseChanged } = mount();
    await elapse(0);
    act(() => result.current.pressAcquire(entry));
    expect(result.current.confirmEntry?.id).toBe(5);
    act(() => result.current.confirmAcquire());
    expect(result.current.confirmEntry).toBeNull();
    expect(result.current.inFlightEntryId).toBe(5);
    expect(result.current.notice).toMatchObject({ status: "working", mode: "download" });

    await elapse(0);
    expect(api.count(ACQUIRE)).toBe(1);
    expect(result.current.inFlightEntryId).toBeNull();
    expect(result.current.notice).toMatchObject({
      status: "working",
      queueId: "q-1",
      message: "Downloading PDF",
    });
    await elapse(1000);
    expect(result.current.notice?.message).toBe("Downloading PDF");
    expect(onCaseChanged).not.toHaveBeenCalled();
    await elapse(3500);
    expect(result.current.notice).toMatchObject({ status: "complete", documentId: 91 });
    expect(onCaseChanged).toHaveBeenCalledTimes(1);
  });

  it("ignores presses on an entry that cannot be acquired", async () => {
    service([docket({}, [{ ...entry, can_acquire: false }])]);
    const { result } = mount();
    await elapse(0);
    act(() => result.current.pressAcquire({ ...entry, can_acquire: false }));
    expect(result.current.confirmEntry).toBeNull();
  });

  it("a refused request is an error that later reads leave alone", async () => {
    service([docket({}, [entry])], {
      [ACQUIRE]: { status: 402, body: { detail: "Provider quota reached" } },
    });
    const { result } = mount();
    await elapse(0);
    act(() => result.current.pressAcquire(entry));
    act(() => result.current.confirmAcquire());
    await elapse(0);
    expect(result.current.notice).toMatchObject({
      status: "error",
      message: "Provider quota reached",
    });
    expect(result.current.notice?.entryId).toBeUndefined();
    act(() => result.current.pressAcquire(entry));
    expect(result.current.notice).toBeNull();
  });
});
