import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { expect, test } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { signIn } from "./support/session";

const screens = join(
  process.env.MERID_RESULTS ?? "/tmp/merid-e2e-results",
  "screens",
);
mkdirSync(screens, { recursive: true });

test("sign-in page renders without console errors", async ({ page }) => {
  const errors: string[] = [];
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto("/");
  await expect(
    page.getByRole("heading", { name: "Welcome to Merid" }),
  ).toBeVisible();
  await expect(page.getByTestId("demo-card")).toBeVisible();
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: join(screens, "sign-in.png") });
  await page.setViewportSize({ width: 420, height: 860 });
  await expect(page.getByTestId("demo-card")).toBeHidden();
  await page.screenshot({ path: join(screens, "sign-in-narrow.png") });
  expect(errors).toEqual([]);
});

for (const theme of ["minimal", "stock", "dark", "scotus"]) {
  test(`the frame in the ${theme} theme`, async ({ page }) => {
    await page.addInitScript(
      (value) => localStorage.setItem("tarsel.theme", value),
      theme,
    );
    await signIn(page, userWithRole("admin"));
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await expect(
      page.getByRole("heading", { name: "Cases", exact: true }),
    ).toBeVisible();
    await page.getByRole("button", { name: "Open account menu" }).click();
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: join(screens, `frame-${theme}.png`) });
  });
}

test("the frame on a narrow screen with the navigation panel open", async ({
  page,
}) => {
  await page.setViewportSize({ width: 420, height: 860 });
  await signIn(page, userWithRole("attorney"));
  // On narrow screens the account block lives in the navigation panel.
  await expect(
    page.getByRole("button", { name: "Open account menu" }),
  ).toBeHidden();
  await expect(
    page.getByRole("heading", { name: "Cases", exact: true }),
  ).toBeVisible();
  await page.getByRole("button", { name: "Open menu" }).click();
  const panel = page.getByRole("navigation", { name: "Mobile" });
  await expect(panel.getByRole("link")).toHaveText([
    "Cases",
    "Chat",
    "Pipeline",
    "Reports (Beta)",
    "Account & settings",
  ]);
  await expect(panel.getByRole("button", { name: "Sign out" })).toBeVisible();
  await page.screenshot({ path: join(screens, "frame-narrow.png") });
  await panel.getByRole("link", { name: "Chat" }).click();
  await expect(page.getByRole("heading", { name: "Tarsel" })).toBeVisible();
  await expect(page.getByRole("navigation", { name: "Mobile" })).toHaveCount(0);
});

for (const theme of ["dark", "scotus"]) {
  test(`sign-in page in the ${theme} theme`, async ({ page }) => {
    await page.addInitScript(
      (value) => localStorage.setItem("tarsel.theme", value),
      theme,
    );
    await page.goto("/");
    await expect(
      page.getByRole("heading", { name: "Welcome to Merid" }),
    ).toBeVisible();
    await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: join(screens, `sign-in-${theme}.png`) });
  });
}
