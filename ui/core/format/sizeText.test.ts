import { describe, expect, it } from "vitest";
import { submissionSizeText } from "./sizeText";

describe("submissionSizeText", () => {
  it.each([
    [1536, "2 KB"],
    [500, "1 KB"],
    [0, "1 KB"],
    [5_242_880, "5.0 MB"],
    [1024 ** 3 * 2.25, "2.3 GB"],
    [1024 ** 2 - 1, "1024 KB"],
    [Number.NaN, "—"],
    [Number.POSITIVE_INFINITY, "—"],
    [null, "—"],
    ["2048", "—"],
  ])("%s bytes reads %s", (bytes, text) => {
    expect(submissionSizeText(bytes)).toBe(text);
  });
});
