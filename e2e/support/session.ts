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
