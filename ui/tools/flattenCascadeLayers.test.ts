import { describe, expect, it } from "vitest";
import { flattenCascadeLayers } from "./flattenCascadeLayers";

describe("flattenCascadeLayers", () => {
  it.each([
    ["statement dropped", "@layer theme,base;a{b:c}", "a{b:c}"],
    ["block unwrapped in place", "@layer base{*{m:0}}.x{y:z}", "*{m:0}.x{y:z}"],
    [
      "media inside a layer kept",
      "@layer utilities{.a{b:c}@media (width>=48rem){.md\\:a{b:d}}}",
      ".a{b:c}@media (width>=48rem){.md\\:a{b:d}}",
    ],
    [
      "supports inside a layer kept",
      "@layer properties{@supports (x:y){*{--t:0}}}",
      "@supports (x:y){*{--t:0}}",
    ],
    ["layer inside media", "@media print{@layer base{a{b:c}}}", "@media print{a{b:c}}"],
    [
      "strings and comments are not read",
      '/* @layer x{ */a{content:"@layer y{}"}b{content:"}"}',
      '/* @layer x{ */a{content:"@layer y{}"}b{content:"}"}',
    ],
    ["an at-rule that merely starts alike", "@layered{a{b:c}}", "@layered{a{b:c}}"],
  ])("%s", (_name, input, expected) => {
    expect(flattenCascadeLayers(input)).toBe(expected);
  });
});
