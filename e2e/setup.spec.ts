import { expect, test, type APIRequestContext } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { setupLinkFromOutbox } from "./support/outbox";
import { signIn } from "./support/session";

test("the set-up page without a token says so and offers the way back", async ({
  page,
}) => {
  await page.goto("/account/setup");
  await expect(page.getByRole("alert")).toHaveText(
    "This setup link is missing its secure token.",
  );
  await page.getByRole("link", { name: "Return to sign in" }).click();
  await expect(
    page.getByRole("heading", { name: "Welcome to Merid" }),
  ).toBeVisible();
});

test("an unknown set-up token shows the service's refusal and no form", async ({
  page,
}) => {
  await page.goto("/account/setup?token=not-a-real-token");
  await expect(page.getByRole("alert")).not.toBeEmpty();
  await expect(page.getByLabel("New password")).toHaveCount(0);
});

async function bearerOf(
  request: APIRequestContext,
  email: string,
  password: string,
) {
  const response = await request.post("/api/auth/login", {
    data: { email, password },
  });
  expect(response.ok()).toBe(true);
  return ((await response.json()) as { access_token: string }).access_token;
}

test("an invitation's set-up link sets a password and the new user signs in", async ({
  page,
}) => {
  const admin = userWithRole("admin");
  const email = `invited.${Date.now()}@whitcombe.example`;
  const token = await bearerOf(page.request, admin.email, admin.password);
  const created = await page.request.post("/api/auth/users", {
    headers: { Authorization: `Bearer ${token}` },
    data: {
      email,
      role: "attorney",
      send_email: true,
      full_name: "Invited Associate",
    },
  });
  expect(created.ok()).toBe(true);

  const link = setupLinkFromOutbox(email);
  expect(link, "the outbox holds the invitation's set-up link").toBeTruthy();
  const { pathname, search } = new URL(
    link as string,
    "http://placeholder.invalid",
  );
  await page.goto(`${pathname}${search}`);
  await expect(
    page.getByRole("heading", { name: "Finish your account" }),
  ).toBeVisible();
  await expect(
    page.getByText(
      `Setting a password for ${email}. Use at least 12 characters.`,
    ),
  ).toBeVisible();

  const password = "harbor-lantern-quartz-41";
  await page.getByLabel("New password").fill(password.slice(0, 11));
  await page.getByLabel("Confirm password").fill(password.slice(0, 11));
  await page.getByRole("button", { name: "Save password" }).click();
  await expect(page.getByRole("alert")).toHaveText(
    "Use at least 12 characters.",
  );

  await page.getByLabel("New password").fill(password);
  await page.getByLabel("Confirm password").fill(password);
  await page.getByRole("radio", { name: "Emerald" }).click();
  await page.getByRole("button", { name: "Save password" }).click();
  await expect(
    page.getByRole("heading", { name: "Password ready" }),
  ).toBeVisible();
  await expect(page).toHaveURL("/account/setup/complete");

  await page.getByRole("link", { name: "Continue to sign in" }).click();
  await signIn(page, { email, password, role: "attorney" });
  await expect(page).toHaveURL("/cases");
  await page.getByRole("button", { name: "Open account menu" }).click();
  await expect(page.getByRole("menu")).toContainText(email);
  const me = await page.evaluate(() =>
    fetch("/api/auth/me").then((r) => r.json()),
  );
  expect(me).toMatchObject({ email, role: "attorney", color: "emerald" });

  // The link is single use.
  await page.goto(`${pathname}${search}`);
  await expect(page.getByRole("alert")).not.toBeEmpty();
  await expect(page.getByLabel("New password")).toHaveCount(0);
});

test("the invitation flow keeps signed-in users out of the set-up page's way", async ({
  page,
}) => {
  await signIn(page, userWithRole("viewer"));
  await page.goto("/account/setup");
  await expect(page.getByRole("alert")).toHaveText(
    "This setup link is missing its secure token.",
  );
});
