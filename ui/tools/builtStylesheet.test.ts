import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build, type Rolldown } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { oldEngineProblems } from "./oldEngineCss";

/** The interface's stylesheet as `npm run build` writes it: the real config, plugins and sources. */
async function builtStylesheet(outDir: string): Promise<string> {
  const result = await build({
    configFile: resolve(__dirname, "../vite.config.ts"),
    root: resolve(__dirname, ".."),
    logLevel: "silent",
    build: { outDir, write: false, emptyOutDir: true },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  const css = outputs
    .flatMap((o) => o.output)
    .filter((f) => f.type === "asset" && f.fileName.endsWith(".css"))
    .map((f) => String((f as Rolldown.OutputAsset).source));
  expect(css.length).toBeGreaterThan(0);
  return css.join("\n");
}

describe("the built stylesheet in the desktop engine (Chromium 102)", () => {
  const outDir = mkdtempSync(join(tmpdir(), "merid-css-"));
  let css = "";
  beforeAll(async () => {
    css = await builtStylesheet(outDir);
  }, 180_000);
  afterAll(() => rmSync(outDir, { recursive: true, force: true }));

  it("holds nothing the old engine cannot draw", () => {
    expect(oldEngineProblems(css)).toEqual([]);
  });

  it("fades a theme token per theme, as the case header's badge needs", () => {
    expect(css).toContain(".bg-partial\\/10{background-color:rgb(var(--partial-rgb) / 0.1)}");
    expect(css).toMatch(/:root\{[^}]*--partial:#805900;--partial-rgb:128 89 0/);
    expect(css).toMatch(/\[data-theme=dark\]\{[^}]*--partial:#cf9f36;--partial-rgb:207 159 54/);
  });
});
