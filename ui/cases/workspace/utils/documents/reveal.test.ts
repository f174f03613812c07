import { describe, expect, it } from "vitest";
import { revealCounts } from "./reveal";

describe("revealCounts", () => {
  it.each([
    { what: "a new list takes the budget", lengths: [250], kept: [], budget: 100, want: [100] },
    {
      what: "a kept list grows by the budget",
      lengths: [250],
      kept: [200],
      budget: 100,
      want: [250],
    },
    {
      what: "lists in order share the budget",
      lengths: [30, 80, 50],
      kept: [],
      budget: 100,
      want: [30, 70, 0],
    },
    {
      what: "a list that shrank shows its length",
      lengths: [40],
      kept: [180],
      budget: 100,
      want: [40],
    },
    {
      what: "whole lists leave the budget to the next",
      lengths: [20, 300],
      kept: [20, 100],
      budget: 100,
      want: [20, 200],
    },
    {
      what: "a closed list shows nothing",
      lengths: [0, 10],
      kept: [60, 0],
      budget: 5,
      want: [0, 5],
    },
    {
      what: "no budget keeps what is shown",
      lengths: [300, 300],
      kept: [120],
      budget: 0,
      want: [120, 0],
    },
  ])("$what", ({ lengths, kept, budget, want }) => {
    expect(revealCounts(lengths, kept, budget)).toEqual(want);
  });
});
