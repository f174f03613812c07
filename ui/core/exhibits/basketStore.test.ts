import { beforeEach, describe, expect, it } from "vitest";
import { useExhibitBasket } from "./basketStore";

const basket = (caseId: number) => useExhibitBasket.getState().baskets[String(caseId)] ?? [];

describe("exhibit basket store", () => {
  beforeEach(() => useExhibitBasket.setState({ baskets: {}, jobs: {} }));

  it("appends on toggle, removes on a second toggle, and keeps each case apart", () => {
    const s = useExhibitBasket.getState();
    s.toggle(7, 1);
    s.toggle(7, 2);
    s.toggle("8", 1);
    s.toggle(7, 1);
    expect(basket(7)).toEqual([2]);
    expect(basket(8)).toEqual([1]);
  });

  it.each([
    ["first up", 0, -1, [1, 2, 3]],
    ["last down", 2, 1, [1, 2, 3]],
    ["first down", 0, 1, [2, 1, 3]],
    ["last up", 2, -1, [1, 3, 2]],
    ["outside the list", 5, -1, [1, 2, 3]],
  ] as const)("moving the %s", (_label, index, delta, want) => {
    const s = useExhibitBasket.getState();
    [1, 2, 3].forEach((d) => s.toggle(1, d));
    s.move(1, index, delta);
    expect(basket(1)).toEqual(want);
  });

  it("clears a case's basket and keeps its export job until cleared", () => {
    const s = useExhibitBasket.getState();
    s.toggle(3, 9);
    s.setJob(3, { jobId: "12", format: "zip" });
    s.clear(3);
    expect(useExhibitBasket.getState().baskets).toEqual({});
    expect(useExhibitBasket.getState().jobs["3"]).toEqual({ jobId: "12", format: "zip" });
    s.clearJob(3);
    expect(useExhibitBasket.getState().jobs).toEqual({});
  });
});
