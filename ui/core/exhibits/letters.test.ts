import { describe, expect, it } from "vitest";
import { exhibitLetter } from "./letters";

describe("exhibitLetter", () => {
  it.each([
    [0, "A"],
    [1, "B"],
    [25, "Z"],
    [26, "AA"],
    [27, "AB"],
    [51, "AZ"],
    [52, "BA"],
    [701, "ZZ"],
    [702, "AAA"],
  ])("position %i is %s", (index, letter) => {
    expect(exhibitLetter(index)).toBe(letter);
  });
});
