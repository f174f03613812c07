import { mkdirSync } from "node:fs";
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
