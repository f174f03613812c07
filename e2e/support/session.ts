import { expect, type Page } from "@playwright/test";
import type { DemoUser } from "./credentials";

/** Signs in through the sign-in page and waits until the gate has let the user in. */
export async function signIn(page: Page, user: DemoUser): Promise<void> {
  await page.goto("/");
  await page.getByLabel("Work email").fill(user.email);
  await page.getByLabel("Password").fill(user.password);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.waitForFunction(() =>
    Boolean(localStorage.getItem("tarsel_session")),
  );
  await expect(
    page.getByRole("heading", { name: "Welcome to Merid" }),
  ).toBeHidden();
}

/** The signed-in page's own bearer token, for reading the service directly. */
export async function bearer(page: Page): Promise<string> {
  return page.evaluate(() => {
    const raw = localStorage.getItem("tarsel_session");
    return raw
      ? (JSON.parse(raw) as { access_token: string }).access_token
      : "";
  });
}
