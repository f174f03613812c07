import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useRevealedRows } from "./useRevealedRows";

// Animation frames run only when the test says so.
let frames = new Map<number, FrameRequestCallback>();
let nextFrame = 1;
function runFrames(n: number) {
  for (let i = 0; i < n; i += 1) {
    const due = [...frames.values()];
    frames = new Map();
    act(() => due.forEach((callback) => callback(0)));
  }
}
function captureFrames() {
  frames = new Map();
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => {
    frames.set(nextFrame, callback);
    return nextFrame++;
  });
  vi.spyOn(window, "cancelAnimationFrame").mockImplementation((id) => void frames.delete(id));
}
afterEach(() => {
  frames = new Map();
});

type Lists = { key: string; length: number }[];

function render(initial: Lists, grow = true) {
  return renderHook(
    ({ lists, grow }: { lists: Lists; grow: boolean }) => useRevealedRows(lists, grow),
    {
      initialProps: { lists: initial, grow },
    },
  );
}

describe("useRevealedRows", () => {
  it("fills long lists a slice per frame, in list order, until whole", () => {
    captureFrames();
    const hook = render([
      { key: "a", length: 150 },
      { key: "b", length: 120 },
    ]);
    const counts = () => [hook.result.current("a"), hook.result.current("b")];
    expect(counts()).toEqual([100, 0]);
    runFrames(1);
    expect(counts()).toEqual([150, 50]);
    runFrames(1);
    expect(counts()).toEqual([150, 120]);
    runFrames(3);
    expect(counts()).toEqual([150, 120]);
    expect(frames.size).toBe(0);
  });

  it("keeps the rows shown when the lists change, filling only what is new", () => {
    captureFrames();
    const hook = render([{ key: "a", length: 300 }]);
    runFrames(5);
    expect(hook.result.current("a")).toBe(300);
    // A narrower search shows every row it has; widening again fills from there.
    hook.rerender({ lists: [{ key: "a", length: 40 }], grow: true });
    expect(hook.result.current("a")).toBe(40);
    runFrames(1);
    hook.rerender({ lists: [{ key: "a", length: 300 }], grow: true });
    expect(hook.result.current("a")).toBe(140);
    // A list opened later (a folder opened by hand) gets a slice, not all of its rows at once.
    hook.rerender({
      lists: [
        { key: "a", length: 300 },
        { key: "b", length: 500 },
      ],
      grow: true,
    });
    runFrames(2);
    expect(hook.result.current("a")).toBe(300);
    expect(hook.result.current("b")).toBe(40);
  });

  it("without growing holds at least the first slice, and goes on when growing again", () => {
    captureFrames();
    const hook = render([{ key: "rows", length: 2000 }], false);
    runFrames(3);
    expect(hook.result.current("rows")).toBe(100);
    hook.rerender({ lists: [{ key: "rows", length: 2000 }], grow: true });
    expect(hook.result.current("rows")).toBe(200);
    runFrames(1);
    hook.rerender({ lists: [{ key: "rows", length: 2000 }], grow: false });
    runFrames(3);
    expect(hook.result.current("rows")).toBe(200);
  });
});
