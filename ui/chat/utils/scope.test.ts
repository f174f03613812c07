import { describe, expect, it } from "vitest";
import { effectiveScope, moveOption, scopeOptions } from "./scope";

describe("scope rules", () => {
  it.each([
    [undefined, true, 0, "case"],
    [undefined, false, 0, "portfolio"],
    ["docs", true, 0, "case"],
    ["docs", true, 2, "docs"],
    ["case", false, 0, "portfolio"],
    ["portfolio", true, 1, "portfolio"],
  ] as const)("stored %s, case %s, %i pinned → %s", (stored, hasCase, pinned, mode) => {
    expect(effectiveScope(stored, hasCase, pinned)).toBe(mode);
  });

  it.each([
    ["ArrowRight", "case", "portfolio"],
    ["ArrowDown", "portfolio", "case"],
    ["ArrowLeft", "case", "portfolio"],
    ["Home", "portfolio", "case"],
    ["End", "case", "portfolio"],
    ["Tab", "case", null],
  ] as const)("%s from %s skips the disabled option → %s", (key, from, to) => {
    expect(moveOption(scopeOptions(true, 0), from, key)).toBe(to);
  });

  it("offers the pinned count and only the portfolio without a case", () => {
    expect(scopeOptions(true, 3).map((o) => o.label)).toEqual([
      "This case",
      "Selected documents (3)",
      "Across the portfolio",
    ]);
    expect(scopeOptions(false, 3).map((o) => o.mode)).toEqual(["portfolio"]);
  });
});
