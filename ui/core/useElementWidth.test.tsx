import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useElementWidth, type WidthBox } from "./useElementWidth";

/** A resize observer whose observations the test drives. */
class FakeResizeObserver {
  static all: FakeResizeObserver[] = [];
  watched = new Set<Element>();
  constructor(private readonly callback: ResizeObserverCallback) {
    FakeResizeObserver.all.push(this);
  }
  observe(element: Element) {
    this.watched.add(element);
  }
  unobserve(element: Element) {
    this.watched.delete(element);
  }
  disconnect() {
    this.watched.clear();
  }
  /** Reports a new content width for `element` to every observer still watching it. */
  static resize(element: HTMLElement, contentWidth: number) {
    element.dataset.client = String(contentWidth + 20);
    for (const observer of FakeResizeObserver.all) {
      if (!observer.watched.has(element)) continue;
      const entry = { target: element, contentRect: { width: contentWidth } };
      observer.callback([entry as unknown as ResizeObserverEntry], observer as never);
    }
  }
}

const original = globalThis.ResizeObserver;
beforeEach(() => {
  FakeResizeObserver.all = [];
  globalThis.ResizeObserver = FakeResizeObserver as unknown as typeof ResizeObserver;
  // Sizes come from data attributes: `data-client` (padding box) and `data-rect` (border box).
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (
    this: HTMLElement,
  ) {
    return Number(this.dataset.client ?? 0);
  });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
    this: HTMLElement,
  ) {
    return { width: Number(this.dataset.rect ?? 0) } as DOMRect;
  });
});
afterEach(() => {
  globalThis.ResizeObserver = original;
});

function Probe({ which, box, active }: { which: "a" | "b"; box?: WidthBox; active?: boolean }) {
  const { ref, width } = useElementWidth<HTMLDivElement>({ box, active });
  return (
    <>
      {which === "a" ? (
        <div key="a" data-testid="a" data-client="320" data-rect="310" ref={ref} />
      ) : (
        <section>
          <div key="b" data-testid="b" data-client="900" data-rect="890" ref={ref} />
        </section>
      )}
      <output data-testid="width">{width}</output>
    </>
  );
}

const width = () => Number(screen.getByTestId("width").textContent);

describe("useElementWidth", () => {
  it.each([
    ["content", 310, 500],
    ["padding", 320, 520],
  ] as const)("follows the %s box: %i at first, %i after a resize", (box, first, resized) => {
    render(<Probe which="a" box={box} />);
    expect(width()).toBe(first);
    act(() => FakeResizeObserver.resize(screen.getByTestId("a"), 500));
    expect(width()).toBe(resized);
  });

  it("measures nothing while inactive", () => {
    render(<Probe which="a" active={false} />);
    expect(width()).toBe(0);
    expect(FakeResizeObserver.all).toEqual([]);
  });

  it("watches the element the ref moves to and lets the detached one go", () => {
    const { rerender } = render(<Probe which="a" box="padding" />);
    const first = screen.getByTestId("a");
    rerender(<Probe which="b" box="padding" />);
    const second = screen.getByTestId("b");
    expect(width()).toBe(900);
    expect(FakeResizeObserver.all.some((o) => o.watched.has(first))).toBe(false);
    act(() => FakeResizeObserver.resize(second, 600));
    expect(width()).toBe(620);
    act(() => FakeResizeObserver.resize(first, 100));
    expect(width()).toBe(620);
  });
});
