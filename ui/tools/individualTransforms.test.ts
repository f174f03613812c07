import { describe, expect, it } from "vitest";
import { asTransform, individualTransformFallbacks } from "./individualTransforms";

describe("individualTransformFallbacks", () => {
  it.each([
    [
      "a shift keeps its other declarations and gains a guarded transform",
      ".-ty{--tw-translate-y:-50%;translate:var(--tw-translate-x) var(--tw-translate-y)}.z{a:b}",
      ".-ty{--tw-translate-y:-50%}" +
        "@supports (translate:0){.-ty{translate:var(--tw-translate-x) var(--tw-translate-y)}}" +
        "@supports not (translate:0){.-ty{transform:translate(var(--tw-translate-x), var(--tw-translate-y))}}.z{a:b}",
    ],
    [
      "a rule left empty goes",
      ".r{rotate:90deg}",
      "@supports (translate:0){.r{rotate:90deg}}@supports not (translate:0){.r{transform:rotate(90deg)}}",
    ],
    [
      "inside a media query and a state",
      "@media (hover:hover){.h\\:s:hover{scale:var(--sx) var(--sy)}}",
      "@media (hover:hover){@supports (translate:0){.h\\:s:hover{scale:var(--sx) var(--sy)}}" +
        "@supports not (translate:0){.h\\:s:hover{transform:scale(var(--sx), var(--sy))}}}",
    ],
    [
      "already guarded is left alone",
      "@supports (rotate:0deg){.r{rotate:90deg}}",
      "@supports (rotate:0deg){.r{rotate:90deg}}",
    ],
    [
      "a transition naming the properties is left alone",
      ".t{transition-property:transform,translate,scale,rotate}",
      ".t{transition-property:transform,translate,scale,rotate}",
    ],
  ])("%s", (_name, input, expected) => {
    expect(individualTransformFallbacks(input)).toBe(expected);
  });

  it("refuses a value no transform draws", () => {
    expect(() => individualTransformFallbacks(".r{rotate:a b c}")).toThrow(/no transform draws/);
  });
});

describe("asTransform", () => {
  it.each([
    ["translate", "10px", "translate(10px)"],
    ["translate", "calc(50% * -1) 2px 3px", "translate3d(calc(50% * -1), 2px, 3px)"],
    ["scale", "1.5", "scale(1.5)"],
    ["scale", "1 2 3", "scale3d(1, 2, 3)"],
    ["rotate", "x 45deg", "rotateX(45deg)"],
    ["rotate", "1 0 0 45deg", "rotate3d(1, 0, 0, 45deg)"],
    ["rotate", "none", "none"],
    ["translate", "1px 2px 3px 4px", undefined],
  ])("%s: %s", (prop, value, expected) => {
    expect(asTransform(prop, value)).toBe(expected);
  });
});
