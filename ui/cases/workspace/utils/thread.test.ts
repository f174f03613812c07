import { describe, expect, it } from "vitest";
import { attachmentLabel, checkReferences, makeClientKey, REFERENCE_ERRORS } from "./thread";

describe("checkReferences", () => {
  it("refuses 21 pinned entries even when duplicates would leave fewer", () => {
    const pinned = [...Array.from({ length: 15 }, (_, i) => i + 1), 1, 2, 3, 4, 5, 6];
    expect(checkReferences(pinned)).toEqual({ ok: false, error: REFERENCE_ERRORS.tooMany });
  });

  it.each([
    [[2147483648], REFERENCE_ERRORS.invalid],
    [[0], REFERENCE_ERRORS.invalid],
    [[1.5], REFERENCE_ERRORS.invalid],
    [["4"], REFERENCE_ERRORS.invalid],
    ["4", REFERENCE_ERRORS.unreadable],
    [null, REFERENCE_ERRORS.unreadable],
  ])("refuses %j", (pinned, error) => {
    expect(checkReferences(pinned)).toEqual({ ok: false, error });
  });

  it("accepts up to 20 ids, the largest 32-bit one included, without duplicates", () => {
    expect(checkReferences([7, 2147483647, 7, 3])).toEqual({ ok: true, refs: [7, 2147483647, 3] });
  });
});

describe("makeClientKey", () => {
  it("uses the platform UUID when it is usable", () => {
    expect(makeClientKey({ randomUUID: () => "k-1" })).toBe("k-1");
  });

  it.each([[""], [" padded "], ["x".repeat(129)], [42]])(
    "falls back to 32 hex digits from random bytes when the UUID is %j",
    (uuid) => {
      const key = makeClientKey({
        randomUUID: () => uuid,
        getRandomValues: (a: Uint8Array) => a.fill(171),
      });
      expect(key).toBe("ab".repeat(16));
    },
  );

  it("makes 32 hex digits without any cryptographic source", () => {
    expect(makeClientKey({})).toMatch(/^[0-9a-f]{32}$/);
  });
});

describe("attachmentLabel", () => {
  it.each([
    ["processed", null, "filed"],
    ["duplicate", null, "already on file"],
    ["rejected", "encrypted PDF", "rejected — encrypted PDF"],
    ["rejected", "", "not accepted"],
    ["failed", "OCR timeout", "processing failed — OCR timeout"],
    ["failed", null, "processing failed"],
    ["referenced", null, "cited"],
    ["superseded", null, "superseded — a newer version is operative"],
    ["removed", null, "no longer on this case"],
    ["unverified", null, "standing could not be checked"],
    ["quarantined", null, "processing failed"],
  ])("%s (%j) reads %j", (status, error, label) => {
    expect(attachmentLabel(status, error)).toBe(label);
  });
});
