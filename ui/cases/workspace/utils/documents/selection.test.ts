import { describe, expect, it } from "vitest";
import { askSeedQuestion, selectedInOrder, toggleIds } from "./selection";

describe("selection", () => {
  it("a list toggle removes all when all are selected, else adds the missing ones", () => {
    expect([...toggleIds(new Set([1]), [1, 2])].sort()).toEqual([1, 2]);
    expect([...toggleIds(new Set([1, 2, 3]), [1, 2])]).toEqual([3]);
    expect([...toggleIds(new Set([3]), [])]).toEqual([3]);
  });

  it("keeps only ids still in the list, in the list's order", () => {
    const docs = [{ id: 9 }, { document_id: 4 }, { id: "x" }, { id: 5 }];
    expect(selectedInOrder(docs, new Set([5, 9, 77]))).toEqual([9, 5]);
  });

  it("names every selected document in the seed question", () => {
    expect(askSeedQuestion([9, 5])).toBe(
      "Review the selected case documents: document #9, document #5.",
    );
  });
});
