import { describe, expect, it } from "vitest";
import { filterSuggestions } from "./suggestions";

describe("filterSuggestions", () => {
  it.each([
    ["What changed since the last briefing?", false],
    ["Any NEW UPLOADS this week?", false],
    ["Which new document matters most?", false],
    ["Which cases need attention today?", false],
    ["Draft a memo on liability", false],
    ["Draft motion to compel", false],
    ["Summarise the work product", false],
    ["Show the key evidence", true],
    ["Is the draft schedule in the contract binding?", true],
    ["Should we draft an outline?", true],
    ["   ", false],
  ])("%s → shown: %s", (text, shown) => {
    expect(filterSuggestions([text])).toEqual(shown ? [text] : []);
  });

  it("drops values that are not text and treats a missing list as empty", () => {
    expect(filterSuggestions([null, 3, "Keep me"])).toEqual(["Keep me"]);
    expect(filterSuggestions(undefined)).toEqual([]);
  });
});
