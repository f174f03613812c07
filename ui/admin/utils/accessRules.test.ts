import { describe, expect, it } from "vitest";
import {
  filterCases,
  handoffText,
  linkPurpose,
  listCaption,
  rowRules,
  sortedIds,
} from "./accessRules";
import { cleanupOutcome, cleanupTexts, setupText } from "./keyTexts";

const CASES = [
  { id: 142, case_caption: "DIAZ v. HARBOR CRANES" },
  { id: 7, case_caption: "Lot 42 Tower Partners" },
  { id: 420, case_caption: null, claimant_name: "okafor" },
  { id: 9, case_caption: "Ruiz v. Northgate" },
  { id: 12 },
];

describe("case access rules", () => {
  it.each([
    ["42", [142, 7, 420]],
    ["  diaz ", [142]],
    ["OKAFOR", [420]],
    ["case #12", [12]],
    ["", [142, 7, 420, 9, 12]],
    ["zz", []],
  ])("filter %j keeps %j", (filter, ids) => {
    expect(filterCases(CASES, filter).map((c) => c.id)).toEqual(ids);
  });

  it.each([
    [
      [12, 3, 7],
      [3, 7, 12],
    ],
    [
      [100, 20, 3],
      [3, 20, 100],
    ],
    [[], []],
  ])("saves %j in ascending numeric order as %j", (ticked, sent) => {
    expect(sortedIds(new Set(ticked))).toEqual(sent);
  });

  it("names a case by caption, then claimant, then its number", () => {
    expect(listCaption({ id: 3, case_caption: "  ", claimant_name: "okafor" })).toMatch(/okafor/i);
    expect(listCaption({ id: 12, case_caption: null, claimant_name: "" })).toBe("Case #12");
  });
});

describe("user row rules", () => {
  const me = { id: "5", email: "ops@merid.test" };
  it.each([
    [{ id: 5, email: "ops@merid.test" }, "system@merid.test", { own: true, system: false }],
    [{ id: 8, email: "System@Merid.test" }, "system@merid.test", { own: false, system: true }],
    [{ id: 9, email: "dana@firm.test" }, "system@merid.test", { own: false, system: false }],
    // Without a configured system address nobody is the system account.
    [{ id: 9, email: "" }, "", { own: false, system: false }],
  ])("%j with system account %j", (user, system, rules) => {
    expect(rowRules(user, me, system)).toEqual(rules);
  });

  it.each([
    [true, "password_reset"],
    [false, "invite"],
    [null, "invite"],
  ] as const)("password_login %j asks for a %s link", (password_login, purpose) => {
    expect(linkPurpose({ password_login })).toBe(purpose);
  });

  it("builds the hand-off from the set-up address when the service sent no text", () => {
    const setup = { delivery_status: "failed", url: "https://merid.test/account/setup?t=abc" };
    expect(handoffText("new@firm.test", setup, "https://merid.test")).toBe(
      [
        "Your Merid account is ready.",
        "",
        "Finish setup: https://merid.test/account/setup?t=abc",
        "Sign-in email: new@firm.test",
        "",
        "This secure link is single-use.",
      ].join("\n"),
    );
    expect(handoffText("new@firm.test", {}, "https://merid.test")).toContain(
      "Finish setup: https://merid.test\n",
    );
    expect(handoffText("a@b.test", { email_text: "Hello" }, "x")).toBe("Hello");
  });
});

describe("agent key texts", () => {
  it.each([
    [
      1,
      "1 of the keys above was created",
      "has never been used",
      "switch it off",
      "Clean up 1 unused test key",
    ],
    [
      3,
      "3 of the keys above were created",
      "have never been used",
      "switch them off",
      "Clean up 3 unused test keys",
    ],
  ])("%i qualifying key(s) read in the right number", (n, was, has, them, button) => {
    const texts = cleanupTexts(n);
    expect(texts.summary).toContain(was);
    expect(texts.summary).toContain(has);
    expect(texts.summary).toContain(them);
    expect(texts.button).toBe(button);
    expect(texts.confirm).toBe(`Confirm — switch off ${button.slice("Clean up ".length)}`);
  });

  it.each([
    [0, "No leftover test keys to switch off."],
    [1, "Switched off 1 leftover test key."],
    [4, "Switched off 4 leftover test keys."],
  ])("a clean-up that revoked %i reads %j", (n, text) => {
    expect(cleanupOutcome(n)).toBe(text);
  });

  it("gives a client without its own lines the two default instructions", () => {
    const connection = {
      gateway_url: "https://merid.test/mcp",
      auth_header: "Authorization: Bearer mrd_x",
      scopes: ["mcp:read", "mcp:documents"],
      codex: ["codex mcp add merid"],
    };
    expect(setupText("perplexity", connection).split("\n")).toEqual([
      "Merid Intelligence MCP — Perplexity",
      "Server URL: https://merid.test/mcp",
      "Custom header: Authorization: Bearer mrd_x",
      "Scopes: mcp:read, mcp:documents",
      "",
      "Add a remote MCP server using the URL and custom Authorization header below.",
      "Connect, then verify that the Merid tools list loads for this organization.",
    ]);
    expect(setupText("codex", connection).split("\n").slice(5)).toEqual(["codex mcp add merid"]);
  });
});
