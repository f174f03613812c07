import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { expect, test } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { bearer, signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

test("an attorney builds a binder from the basket and opens its link without a session", async ({
  page,
}) => {
  await signIn(page, userWithRole("attorney"));
  const token = await bearer(page);
  const list = await page.request.fetch("/api/cases?limit=50", {
    headers: { Authorization: `Bearer ${token}` },
  });
  const body = (await list.json()) as { cases: Array<{ id: number }> };
  const caseId = body.cases[0].id;
  await page.goto(`/cases/${caseId}?tab=Documents&docs_view=timeline`);
  const adds = page.getByRole("button", { name: "Add to exhibits" });
  await expect(adds.first()).toBeVisible();
  for (let i = 0; i < 3; i += 1) await adds.first().click();
  await expect(
    page.getByRole("button", { name: "Remove from exhibits" }),
  ).toHaveCount(3);

  await page.getByRole("button", { name: "Exhibits (3)" }).click();
  const dialog = page.getByRole("dialog", { name: "Exhibit basket" });
  await expect(dialog.getByText("Exhibits · 3")).toBeVisible();
  await page.screenshot({ path: `${shots}/exhibit-basket.png` });

  await dialog.getByRole("button", { name: "PDF binder" }).click();
  await expect(dialog.getByText("Export ready — 3 exhibits.")).toBeVisible({
    timeout: 30_000,
  });
  await page.screenshot({ path: `${shots}/exhibit-export-ready.png` });

  const href = await dialog
    .getByRole("link", { name: "Download" })
    .getAttribute("href");
  expect(href).toContain("/api/exhibits/links/");
  const file = await page.request.fetch(new URL(href ?? "").pathname, {
    headers: { Authorization: "" },
  });
  expect(file.status()).toBe(200);
  expect(file.headers()["content-type"]).toBe("application/pdf");
  expect((await file.body()).subarray(0, 5).toString()).toBe("%PDF-");
});

const run = promisify(execFile);

test("exhibits bookmarked from a chat citation and the Documents tab export as a lettered, Bates-stamped binder and a ZIP anyone with the link can open", async ({
  page,
  browser,
}) => {
  test.setTimeout(120_000);
  await signIn(page, userWithRole("attorney"));
  const token = await bearer(page);
  const list = await page.request.fetch("/api/cases?limit=50", {
    headers: { Authorization: `Bearer ${token}` },
  });
  const caseId = ((await list.json()) as { cases: Array<{ id: number }> })
    .cases[0].id;
  await page.goto(`/cases/${caseId}?tab=Documents&docs_view=timeline&chat=1`);

  // One exhibit from the Source Index of a cited answer.
  const chat = page.getByRole("complementary", { name: "Ask Merid" });
  const box = chat.getByRole("textbox", { name: "Question" });
  await box.fill("What happened on the day of the accident?");
  await box.press("Enter");
  const answer = chat.locator("[data-answer]").last();
  await expect(answer).toBeVisible({ timeout: 60_000 });
  await expect(answer.locator("[data-citation]").first()).toBeVisible();
  const index = chat.locator('section[aria-label="Source Index"]').last();
  await index.getByRole("button", { name: /^Source Index · \d+/ }).click();
  await index.getByRole("button", { name: "Add to exhibits" }).first().click();
  await expect(
    page.getByRole("button", { name: "Exhibits (1)" }),
  ).toBeVisible();

  // Two more from the Documents tab, on the same page so the basket stays.
  const table = page.locator("main");
  for (let n = 2; n <= 3; n += 1) {
    await table
      .getByRole("button", { name: "Add to exhibits" })
      .first()
      .click();
    await expect(
      page.getByRole("button", { name: `Exhibits (${n})` }),
    ).toBeVisible();
  }

  await page.getByRole("button", { name: "Exhibits (3)" }).click();
  const dialog = page.getByRole("dialog", { name: "Exhibit basket" });
  const names = async () =>
    dialog
      .locator("ol > li span[title]")
      .evaluateAll((els) => els.map((e) => e.getAttribute("title") ?? ""));
  const before = await names();
  expect(before).toHaveLength(3);
  await dialog.getByRole("button", { name: `Move ${before[2]} up` }).click();
  const order = await names();
  expect(order).toEqual([before[0], before[2], before[1]]);
  await page.screenshot({ path: `${shots}/exhibit-basket-reordered.png` });

  const exportAs = async (button: string) => {
    await dialog.getByRole("button", { name: button, exact: true }).click();
    await expect(dialog.getByText("Export ready — 3 exhibits.")).toBeVisible({
      timeout: 30_000,
    });
    const href = await dialog
      .getByRole("link", { name: "Download" })
      .getAttribute("href");
    expect(href).toContain("/api/exhibits/links/");
    const share = await dialog
      .locator('span[title*="/api/exhibits/links/"]')
      .getAttribute("title");
    expect(share).toBeTruthy();
    shares.push(share ?? "");
    return href ?? "";
  };
  const shares: string[] = [];
  const binderUrl = await exportAs("PDF binder");
  await page.screenshot({ path: `${shots}/exhibit-binder-ready.png` });
  const zipUrl = await exportAs("ZIP");
  expect(zipUrl).not.toBe(binderUrl);

  // Both links open in a browser that never signed in.
  const stranger = await browser.newContext();
  const binder = await stranger.request.get(binderUrl);
  expect(binder.status()).toBe(200);
  expect(binder.headers()["content-type"]).toBe("application/pdf");
  const binderBytes = await binder.body();
  const zip = await stranger.request.get(zipUrl);
  expect(zip.status()).toBe(200);
  const zipBytes = await zip.body();
  expect(zipBytes.subarray(0, 2).toString()).toBe("PK");
  // The share links, as a recipient would open them, serve the same exports.
  for (const share of shares) {
    const shared = await stranger.request.get(share);
    expect(shared.status()).toBe(200);
    expect((await shared.body()).length).toBeGreaterThan(0);
  }
  await stranger.close();

  const dir = mkdtempSync(join(tmpdir(), "merid-binder-"));
  const pdf = join(dir, "binder.pdf");
  writeFileSync(pdf, binderBytes);
  writeFileSync(join(dir, "exhibits.zip"), zipBytes);
  const { stdout: text } = await run("pdftotext", ["-layout", pdf, "-"]);
  expect(text).toContain("EXHIBIT INDEX");
  for (const letter of ["A", "B", "C"])
    expect(text).toMatch(new RegExp(`^\\s*EXHIBIT ${letter}\\s*$`, "m"));
  const bates = text.match(new RegExp(`TAR${caseId}-\\d{6}`, "g")) ?? [];
  expect(bates).toContain(`TAR${caseId}-000001`);
  // Slip sheets follow the basket order.
  const slipA = text.search(/^\s*EXHIBIT A\s*$/m);
  const slipB = text.search(/^\s*EXHIBIT B\s*$/m);
  const slipC = text.search(/^\s*EXHIBIT C\s*$/m);
  expect(slipA).toBeLessThan(slipB);
  expect(slipB).toBeLessThan(slipC);
  const { stdout: listing } = await run("unzip", [
    "-l",
    join(dir, "exhibits.zip"),
  ]);
  // The letters follow the reordered basket in the ZIP's names and in the binder's index.
  order.forEach((name, i) => {
    const letter = "ABC"[i];
    expect(listing).toContain(`Exhibit ${letter} - ${name}`);
    expect(text).toMatch(
      new RegExp(
        `Exhibit ${letter}\\s+Title\\s+${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}`,
      ),
    );
  });
  await run("pdftoppm", [
    "-png",
    "-r",
    "60",
    "-f",
    "1",
    "-l",
    "4",
    pdf,
    join(shots, "binder-page"),
  ]);
  writeFileSync(join(shots, "binder.txt"), text);
  writeFileSync(join(shots, "zip-listing.txt"), listing);
});
