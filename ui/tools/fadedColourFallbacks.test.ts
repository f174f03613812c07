import { describe, expect, it } from "vitest";
import { fadedColourFallbacks, rgbTriplet } from "./fadedColourFallbacks";

const GUARD = "@supports (color:color-mix(in lab, red, red))";
const mix = (token: string, pct: number) =>
  `color-mix(in oklab, var(${token}) ${pct}%, transparent)`;

describe("fadedColourFallbacks", () => {
  it.each([
    [
      "a faded token gets channels per theme and a fallback before its guard",
      `:root{--p:#805900}[data-theme=dark]{--p:#cf9f36}` +
        `.bg-p\\/10{background-color:var(--p)}${GUARD}{.bg-p\\/10{background-color:${mix("--p", 10)}}}`,
      `:root{--p:#805900;--p-rgb:128 89 0}[data-theme=dark]{--p:#cf9f36;--p-rgb:207 159 54}` +
        `.bg-p\\/10{background-color:var(--p)}.bg-p\\/10{background-color:rgb(var(--p-rgb) / 0.1)}` +
        `${GUARD}{.bg-p\\/10{background-color:${mix("--p", 10)}}}`,
    ],
    [
      "a fallback merged with the solid utility's rule is found",
      `:root{--p:#fff}.b-p,.b-p\\/30{border-color:var(--p)}${GUARD}{.b-p\\/30{border-color:${mix("--p", 30)}}}`,
      `:root{--p:#fff;--p-rgb:255 255 255}.b-p,.b-p\\/30{border-color:var(--p)}` +
        `.b-p\\/30{border-color:rgb(var(--p-rgb) / 0.3)}${GUARD}{.b-p\\/30{border-color:${mix("--p", 30)}}}`,
    ],
    [
      "a faded colour inside a longer value (a ring's shadow colour, a state variant)",
      `:root{--a:rgb(109, 74, 255)}.r:focus{--ring:0 0 0 2px var(--a)}` +
        `${GUARD}{.r:focus{--ring:0 0 0 2px ${mix("--a", 40)}}}`,
      `:root{--a:rgb(109, 74, 255);--a-rgb:109 74 255}.r:focus{--ring:0 0 0 2px var(--a)}` +
        `.r:focus{--ring:0 0 0 2px rgb(var(--a-rgb) / 0.4)}${GUARD}{.r:focus{--ring:0 0 0 2px ${mix("--a", 40)}}}`,
    ],
    [
      "a fallback the framework already worked out is left alone",
      `:root{--c:#f99c00}.x{background-color:#f99c0026}${GUARD}{.x{background-color:${mix("--c", 15)}}}`,
      `:root{--c:#f99c00}.x{background-color:#f99c0026}${GUARD}{.x{background-color:${mix("--c", 15)}}}`,
    ],
    [
      "a mix that is not a fade to transparent is left alone",
      `.x{color:red}${GUARD}{.x{color:color-mix(in srgb, red 50%, blue)}}`,
      `.x{color:red}${GUARD}{.x{color:color-mix(in srgb, red 50%, blue)}}`,
    ],
    [
      "inside a media query",
      `:root{--p:#000}@media (hover:hover){.h\\:bg-p\\/5:hover{background-color:var(--p)}` +
        `${GUARD}{.h\\:bg-p\\/5:hover{background-color:${mix("--p", 5)}}}}`,
      `:root{--p:#000;--p-rgb:0 0 0}@media (hover:hover){.h\\:bg-p\\/5:hover{background-color:var(--p)}` +
        `.h\\:bg-p\\/5:hover{background-color:rgb(var(--p-rgb) / 0.05)}` +
        `${GUARD}{.h\\:bg-p\\/5:hover{background-color:${mix("--p", 5)}}}}`,
    ],
  ])("%s", (_name, input, expected) => {
    expect(fadedColourFallbacks(input)).toBe(expected);
  });

  it.each([
    ["transparent", "transparent"],
    ["a translucent colour", "rgba(22, 22, 26, 0.07)"],
    ["another token", "var(--q)"],
  ])("refuses a faded token declared as %s", (_name, value) => {
    const css = `:root{--p:#000}[data-theme=x]{--p:${value}}.y{color:var(--p)}${GUARD}{.y{color:${mix("--p", 10)}}}`;
    expect(() => fadedColourFallbacks(css)).toThrow(/--p is faded .* declared as/);
  });
});

describe("rgbTriplet", () => {
  it.each([
    ["#087544", "8 117 68"],
    ["#FFF", "255 255 255"],
    ["#000f", "0 0 0"],
    ["#805900ff", "128 89 0"],
    ["rgb(1, 2, 3)", "1 2 3"],
    ["rgb(1 2 3)", "1 2 3"],
    ["#80590080", undefined],
    ["rgba(1, 2, 3, 0.5)", undefined],
    ["oklch(0.5 0.1 30)", undefined],
  ])("%s", (value, expected) => {
    expect(rgbTriplet(value)).toBe(expected);
  });
});
