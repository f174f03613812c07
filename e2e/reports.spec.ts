import { readFileSync } from "node:fs";
import { expect, test } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { signIn } from "./support/session";

test("a cfo lands on Reports, runs a report without case links, and downloads its CSV", async ({
  page,
}) => {
  await signIn(page, userWithRole("cfo"));
  await expect(page).toHaveURL(/\/reports$/);
  await expect(
    page.getByRole("heading", { name: "Cases by stage and county" }),
  ).toBeVisible();
  await page.getByRole("button", { name: "Run report" }).click();
  const table = page.getByRole("table");
  await expect(table).toBeVisible();
  await expect(page.getByText("Cases per county by stage:")).toBeAttached();
  await expect(table.getByRole("link")).toHaveCount(0);

  const download = page.waitForEvent("download");
  await page.getByRole("button", { name: "CSV" }).click();
  const file = await download;
  expect(file.suggestedFilename()).toMatch(
    /^cases_by_stage_county_[0-9a-f]{8}\.csv$/,
  );
  const bytes = readFileSync(await file.path());
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  const text = bytes.toString("utf8").slice(1);
  expect(text.split("\n")[0]).toBe(
    "Case,Index No.,County,Stage,Status,Date of loss,Lead attorney,Defense firm",
  );
  const rows = await table.locator("tbody tr").count();
  expect(text.split("\n").length).toBeGreaterThanOrEqual(rows + 1);
});

test("an attorney opens a case from a report row; print keeps only the report", async ({
  page,
}) => {
  await signIn(page, userWithRole("attorney"));
  await page.goto("/reports");
  await page.getByRole("button", { name: /Documents awaiting review/ }).click();
  await page.getByRole("button", { name: "Run report" }).click();
  await expect(page.getByRole("table")).toBeVisible();

  await page.emulateMedia({ media: "print" });
  await expect(page.getByRole("button", { name: "Print" })).toBeHidden();
  await expect(
    page.getByRole("heading", { name: "Documents awaiting review" }).last(),
  ).toBeVisible();
  await page.emulateMedia({ media: "screen" });

  const link = page.getByRole("table").getByRole("link").first();
  const href = await link.getAttribute("href");
  expect(href).toMatch(/^\/cases\/\d+$/);
  await link.click();
  await expect(page).toHaveURL(new RegExp(`${href}$`));
});

test("a report without a data builder cannot be run", async ({ page }) => {
  await signIn(page, userWithRole("admin"));
  await page.goto("/reports");
  await page
    .getByRole("button", { name: /Defense spend against budget/ })
    .click();
  await expect(
    page.getByRole("button", { name: "Not available yet" }),
  ).toBeDisabled();
  await expect(page.getByText(/billing export/).first()).toBeVisible();
});
