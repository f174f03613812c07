import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it, vi } from "vitest";
import { THEME_STORAGE_KEY } from "./themes";

const html = readFileSync(resolve(__dirname, "../../index.html"), "utf8");
const head = html.slice(0, html.indexOf("</head>"));
const inlineScript = /<script>([\s\S]*?)<\/script>/.exec(head)?.[1] ?? "";

describe("entry document pre-paint script", () => {
  it("runs in the head before any stylesheet", () => {
    expect(inlineScript).not.toBe("");
    expect(head.indexOf("<script>")).toBeLessThan(head.search(/<style|<link rel="stylesheet"/));
  });

  it.each([
    ["dark", "dark"],
    ["scotus", "scotus"],
    ["stock", "stock"],
    ["minimal", "minimal"],
    ["solarized", "minimal"],
    [null, "minimal"],
  ])("device copy %j paints as %s", (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
    new Function(inlineScript)();
    expect(document.documentElement.getAttribute("data-theme")).toBe(expected);
  });

  it("paints minimal when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    new Function(inlineScript)();
    expect(document.documentElement.getAttribute("data-theme")).toBe("minimal");
  });
});
