import { expect, test } from "@playwright/test";
import { userWithRole, type Role } from "./support/credentials";
import { signIn } from "./support/session";

const landing: Array<[Role, string, string]> = [
  ["admin", "/cases", "Cases"],
  ["attorney", "/cases", "Cases"],
  ["viewer", "/cases", "Cases"],
  ["cfo", "/reports", "Reports"],
];

for (const [role, path, heading] of landing) {
  test(`${role} signs in with the generated password and lands on ${path}`, async ({
    page,
  }) => {
    await signIn(page, userWithRole(role));
    await expect(page).toHaveURL(path);
    await expect(page.getByRole("heading", { name: heading })).toBeVisible();
  });
}

test("a wrong password shows the service's detail and keeps the form usable", async ({
  page,
}) => {
  const user = userWithRole("attorney");
  await page.goto("/");
  await page.getByLabel("Work email").fill(user.email);
  await page.getByLabel("Password").fill(`${user.password}-wrong`);
  const answer = page.waitForResponse((r) =>
    r.url().endsWith("/api/auth/login"),
  );
  await page.getByRole("button", { name: "Sign in" }).click();
  const response = await answer;
  expect(response.status()).toBe(401);
  const { detail } = (await response.json()) as { detail: string };
  expect(detail).toBeTruthy();
  await expect(page.getByRole("alert")).toHaveText(detail);
  await expect(page.getByRole("button", { name: "Sign in" })).toBeEnabled();
  expect(
    await page.evaluate(() => localStorage.getItem("tarsel_session")),
  ).toBeNull();
});

test("sign-out returns to the sign-in page and revokes the refresh token", async ({
  page,
}) => {
  await signIn(page, userWithRole("viewer"));
  const refreshToken = await page.evaluate(
    () =>
      JSON.parse(localStorage.getItem("tarsel_session") ?? "{}")
        .refresh_token as string,
  );
  await page.getByRole("button", { name: "Open account menu" }).click();
  const logout = page.waitForResponse((r) =>
    r.url().endsWith("/api/auth/logout"),
  );
  await page.getByRole("menuitem", { name: "Sign out" }).click();
  expect((await logout).status()).toBeLessThan(300);
  await expect(
    page.getByRole("heading", { name: "Welcome to Merid" }),
  ).toBeVisible();
  expect(
    await page.evaluate(() => localStorage.getItem("tarsel_session")),
  ).toBeNull();

  const reuse = await page.request.post("/api/auth/refresh", {
    data: { refresh_token: refreshToken },
  });
  expect(reuse.status()).toBe(401);
});

test("a session survives a reload and a signed-in user opening /login goes to the landing route", async ({
  page,
}) => {
  await signIn(page, userWithRole("cfo"));
  await page.reload();
  await expect(page.getByRole("heading", { name: "Reports" })).toBeVisible();
  await page.goto("/login");
  await expect(page).toHaveURL("/reports");
});

test("role guards redirect and unknown paths show the not-found page", async ({
  page,
}) => {
  await signIn(page, userWithRole("viewer"));
  await page.goto("/chat");
  await expect(page).toHaveURL("/cases");
  await page.goto("/cases/12/extra");
  await expect(
    page.getByRole("heading", { name: "404 — Page not found" }),
  ).toBeVisible();
  await expect(page.getByRole("main")).toContainText("/cases/12/extra");
});

test("an expired access token is refreshed once before the backend call", async ({
  page,
}) => {
  await signIn(page, userWithRole("attorney"));
  // Age the stored access token so the next call has to refresh first.
  await page.evaluate(() => {
    const record = JSON.parse(localStorage.getItem("tarsel_session") ?? "{}");
    const [head, , sig] = String(record.access_token).split(".");
    const payload = btoa(
      JSON.stringify({ exp: Math.floor(Date.now() / 1000) + 5 }),
    )
      .replace(/\+/g, "-")
      .replace(/\//g, "_")
      .replace(/=+$/, "");
    record.access_token = `${head}.${payload}.${sig}`;
    localStorage.setItem("tarsel_session", JSON.stringify(record));
  });
  const refreshes: string[] = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/api/auth/refresh")) refreshes.push(r.url());
  });
  const statuses = await page.evaluate(async () =>
    Promise.all(
      Array.from({ length: 10 }, () =>
        fetch("/api/auth/me").then((r) => r.status),
      ),
    ),
  );
  expect(statuses).toEqual(Array(10).fill(200));
  expect(refreshes).toHaveLength(1);
});
