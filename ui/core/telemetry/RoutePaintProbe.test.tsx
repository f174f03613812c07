import { act, render } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RoutePaintProbe } from "./RoutePaintProbe";
import * as perf from "./perf";

/** Animation frames that run only when the test says so. */
let frames = new Map<number, FrameRequestCallback>();
let nextFrame = 1;
function runFrames() {
  const due = [...frames.values()];
  frames = new Map();
  due.forEach((callback) => callback(0));
}

beforeEach(() => {
  frames = new Map();
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => {
    frames.set(nextFrame, callback);
    return nextFrame++;
  });
  vi.spyOn(window, "cancelAnimationFrame").mockImplementation((id) => {
    frames.delete(id);
  });
});
afterEach(() => vi.restoreAllMocks());

function renderProbe(path: string) {
  const recorded = vi.spyOn(perf, "recordPerf").mockReturnValue(null);
  const router = createMemoryRouter([{ path: "*", element: <RoutePaintProbe /> }], {
    initialEntries: [path],
  });
  render(<RouterProvider router={router} />);
  return { router, recorded };
}

describe("RoutePaintProbe", () => {
  it("records route.paint two frames after a location change, with its metadata", async () => {
    const { router, recorded } = renderProbe("/cases");
    runFrames();
    expect(recorded).not.toHaveBeenCalled();
    runFrames();
    expect(recorded).toHaveBeenCalledWith(
      "route.paint",
      expect.any(Number),
      { path: "/cases", has_search: false, navigation_type: "POP" },
      { always: true },
    );

    await act(() => router.navigate("/cases/12?chat=1"));
    runFrames();
    runFrames();
    expect(recorded).toHaveBeenLastCalledWith(
      "route.paint",
      expect.any(Number),
      { path: "/cases/12", has_search: true, navigation_type: "PUSH" },
      { always: true },
    );
  });

  it("cancels the pending measurement when the location changes again first", async () => {
    const { router, recorded } = renderProbe("/cases");
    runFrames();
    await act(() => router.navigate("/reports", { replace: true }));
    runFrames();
    runFrames();
    runFrames();
    expect(recorded.mock.calls.map((call) => call[2])).toEqual([
      { path: "/reports", has_search: false, navigation_type: "REPLACE" },
    ]);
  });
});
