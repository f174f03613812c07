import { expect, test } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { signIn } from "./support/session";

const splashBackground: Array<[string | null, string, string]> = [
  ["dark", "dark", "rgb(16, 16, 20)"],
  ["scotus", "scotus", "rgb(252, 250, 243)"],
  ["stock", "stock", "rgb(255, 255, 255)"],
  ["sepia", "minimal", "rgb(255, 255, 255)"],
  [null, "minimal", "rgb(255, 255, 255)"],
];

for (const [stored, applied, background] of splashBackground) {
  test(`device theme ${stored ?? "(none)"} is applied before the application code runs`, async ({
    page,
  }) => {
    // Keep the application code from loading: what shows is the entry document alone.
    await page.route("**/assets/*.js", (route) => route.abort());
    if (stored !== null) {
      await page.addInitScript(
        (value) => localStorage.setItem("tarsel.theme", value),
        stored,
      );
    }
    await page.goto("/");
    expect(
      await page.evaluate(() =>
        document.documentElement.getAttribute("data-theme"),
      ),
    ).toBe(applied);
    const splash = page.locator("#boot-splash");
    await expect(splash).toBeVisible();
    await expect(splash).toHaveCSS("background-color", background);
    await expect(splash).toContainText("loading");
  });
}

test("the preferences' theme reaches a new browser context and survives a reload", async ({
  page,
  browser,
}) => {
  const user = userWithRole("attorney");
  await signIn(page, user);
  // Through the application's own wrapped fetch, as the theme picker persists a choice.
  const saved = await page.evaluate(async () => {
    const current = await fetch("/api/me/prefs", {
      credentials: "include",
    }).then((r) => r.json());
    const response = await fetch("/api/me/prefs", {
      method: "PUT",
      credentials: "include",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ ...current, theme: "scotus" }),
    });
    return response.status;
  });
  expect(saved).toBeLessThan(300);

  const other = await browser.newContext();
  try {
    const second = await other.newPage();
    await signIn(second, user);
    await expect(second.locator("html")).toHaveAttribute(
      "data-theme",
      "scotus",
    );
    expect(
      await second.evaluate(() => localStorage.getItem("tarsel.theme")),
    ).toBe("scotus");
    await second.reload();
    await expect(second.locator("html")).toHaveAttribute(
      "data-theme",
      "scotus",
    );
    await expect(
      second.getByRole("heading", { name: "Cases", exact: true }),
    ).toBeVisible();
  } finally {
    await other.close();
  }
});
