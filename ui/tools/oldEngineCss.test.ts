import { describe, expect, it } from "vitest";
import { oldEngineProblems } from "./oldEngineCss";

const MIX = "@supports (color:color-mix(in lab, red, red))";

describe("oldEngineProblems", () => {
  it.each([
    ["a cascade layer", "@layer base{a{color:red}}", "cascade layer"],
    ["a layer statement", "@layer theme,base;", "cascade layer"],
    ["a container query", "@container (width>1px){a{color:red}}", "container query"],
    ["@starting-style", "@starting-style{a{opacity:0}}", "@starting-style"],
    ["media range syntax", "@media (width>=48rem){a{color:red}}", "media range syntax"],
    ["a nested rule", ".a{color:red;.b{color:blue}}", "nested style rule"],
    ["a nesting selector", "&:hover{color:red}", "nesting selector"],
    [":has()", ".a:has(> img){color:red}", ":has()"],
    ["color-mix() unguarded", ".a{color:color-mix(in srgb, red 50%, blue)}", "color-mix()"],
    [
      "color-mix() under a negated guard",
      `@supports not (color:color-mix(in lab, red, red)){.a{color:color-mix(in srgb, red, blue)}}`,
      "color-mix()",
    ],
    ["relative colour syntax", ".a{color:rgb(from var(--x) r g b / 50%)}", "relative colour"],
    ["an oklch colour unguarded", ":root{--c:oklch(70% .1 30)}", "oklch"],
    ["light-dark()", ".a{color:light-dark(#000, #fff)}", "light-dark()"],
    ["an individual transform", ".a{translate:0 -50%}", "individual transform"],
    ["a dynamic viewport unit", ".a{height:100dvh}", "viewport unit"],
    [
      "a faded token drawn solid",
      `.b,.b\\/10{background-color:var(--p)}${MIX}{.b\\/10{background-color:color-mix(in oklab, var(--p) 10%, transparent)}}`,
      "fallback is drawn solid",
    ],
    [
      "a faded token without a fallback",
      `${MIX}{.b\\/10{background-color:color-mix(in oklab, var(--p) 10%, transparent)}}`,
      "without a fallback",
    ],
  ])("finds %s", (_name, css, what) => {
    const problems = oldEngineProblems(css);
    expect(problems).toHaveLength(1);
    expect(problems[0]).toContain(what);
  });

  it.each([
    ["an escaped & in a class name", ".\\[\\&_a\\]\\:underline a{text-decoration:underline}"],
    [
      "a guarded oklch colour",
      ":root{--c:#f00}@supports (color:lab(0% 0 0)){:root{--c:oklch(60% .2 30)}}",
    ],
    ["a guarded viewport unit", ":root{--h:100vh}@supports (height:100dvh){:root{--h:100dvh}}"],
    ["min-width media", "@media (min-width:48rem){a{color:red}}"],
    [
      "@property and :is()/:where()",
      "@property --x{syntax:'*';inherits:false}:is(a,b):where(.c){color:red}",
    ],
    [
      "a faded token with a translucent fallback",
      `.b\\/10{background-color:var(--p)}.b\\/10{background-color:rgb(var(--p-rgb) / 0.1)}` +
        `${MIX}{.b\\/10{background-color:color-mix(in oklab, var(--p) 10%, transparent)}}`,
    ],
    [
      "a faded palette colour the framework resolved",
      `.a{background-color:#0000004d}${MIX}{.a{background-color:color-mix(in oklab, var(--color-black) 30%, transparent)}}`,
    ],
    [
      "a transition listing transform properties",
      ".a{transition-property:transform,translate,rotate}",
    ],
  ])("passes %s", (_name, css) => {
    expect(oldEngineProblems(css)).toEqual([]);
  });
});
