import { describe, expect, it } from "vitest";
import { completeEmail, isIgnorableIdentityError } from "./emailCompletion";

const table = {
  defaultDomain: "halloran.law",
  bareDomainSuffixes: { halloran: ".law", acme: "com" },
};

describe("completeEmail", () => {
  it.each([
    ["  Dana.Whitfield  ", "dana.whitfield@halloran.law"],
    ["dana@halloran", "dana@halloran.law"],
    ["dana@acme", "dana@acme.com"],
    ["DANA@Other.com", "dana@other.com"],
    ["dana@halloran.law", "dana@halloran.law"],
    ["dana@subhalloran", "dana@subhalloran"],
    ["dana@constructor", "dana@constructor"],
    ["", ""],
  ])("%j → %j", (typed, sent) => {
    expect(completeEmail(typed, table)).toBe(sent);
  });

  it("leaves an address without @ alone when no default domain is configured", () => {
    expect(completeEmail("Dana", { defaultDomain: "", bareDomainSuffixes: {} })).toBe("dana");
  });
});

describe("isIgnorableIdentityError", () => {
  it.each([
    ["Load failed", true],
    ["load failed.", true],
    ["Error: Load failed", true],
    ["error:load failed.", true],
    ["Load failed because of x", false],
    ["Login required", false],
  ])("%j → %s", (message, ignorable) => {
    expect(isIgnorableIdentityError(message)).toBe(ignorable);
  });
});
