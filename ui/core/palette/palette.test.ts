import { describe, expect, it } from "vitest";
import { PALETTE, initialsOf, paletteColor } from "./palette";

describe("initialsOf", () => {
  it.each([
    ["Dana Whitfield", null, "DW"],
    ["  mary ann   de la cruz ", null, "MC"],
    ["Cher", null, "CH"],
    [null, "ops@firm.test", "OP"],
    ["   ", "x@firm.test", "X@"],
    [null, null, "M"],
    ["Élodie Ørsted", null, "ÉØ"],
  ])("%j / %j → %s", (name, email, initials) => {
    expect(initialsOf(name, email)).toBe(initials);
  });
});

describe("palette", () => {
  it("holds 30 distinct slugs and finds colours by slug only", () => {
    expect(new Set(PALETTE.map((c) => c.slug)).size).toBe(30);
    expect(paletteColor("teal")).toEqual({ slug: "teal", name: "Teal", hex: "#0F766E" });
    expect(paletteColor("Teal")).toBeUndefined();
    expect(paletteColor(null)).toBeUndefined();
  });
});
