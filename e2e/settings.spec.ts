import { mkdirSync } from "node:fs";
import { join } from "node:path";
import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";
import { userWithRole, type Role } from "./support/credentials";
import { initializeGateway } from "./support/api";
import { bearer, signIn } from "./support/session";

const screens = join(
  process.env.MERID_RESULTS ?? "/tmp/merid-e2e-results",
  "screens",
);
mkdirSync(screens, { recursive: true });

async function openSettings(page: Page, role: Role) {
  await signIn(page, userWithRole(role));
  await page.goto("/settings");
  await expect(
    page.getByRole("heading", { name: "Account settings" }),
  ).toBeVisible();
}

test("an attorney creates a personal key, sees it once, and revokes it", async ({
  page,
}) => {
  await openSettings(page, "attorney");
  const agent = page.getByRole("region", { name: "Local agent access" });
  const create = agent.getByRole("button", { name: "Create personal key" });
  await expect(create).toBeEnabled();
  await agent
    .getByPlaceholder("Key label, e.g. MacBook Codex")
    .fill("E2E laptop");
  await create.click();

  const panel = agent.getByRole("region", { name: "New personal key" });
  await expect(panel).toContainText("Store this key now — it is shown once.");
  const token = (await panel.getByLabel("Personal key").textContent()) ?? "";
  expect(token).toMatch(/^mrd_/);
  const row = agent.getByRole("listitem").filter({ hasText: "E2E laptop" });
  await expect(row).toContainText(token.slice(0, 12));
  await expect(row).toContainText("Active");
  await page.screenshot({
    path: join(screens, "settings-key-issued.png"),
  });

  await panel.getByRole("button", { name: "I stored it" }).click();
  await expect(panel).toBeHidden();
  expect(await page.content()).not.toContain(token);
  // The service never hands the plaintext out again.
  const listed = await page.evaluate(
    async (auth) =>
      (
        await fetch("/api/portal/credentials", {
          headers: { Authorization: `Bearer ${auth}` },
        })
      ).text(),
    await bearer(page),
  );
  expect(listed).toContain("E2E laptop");
  expect(listed).not.toContain(token);

  await page.reload();
  await expect(row).toContainText("Active");
  expect(await page.content()).not.toContain(token);
  expect(
    (await initializeGateway(page.request, token, "settings-e2e")).status(),
  ).toBe(200);
  await row.getByRole("button", { name: "Revoke" }).click();
  await expect(row).toContainText("Revoked");
  // Revoking works at once: the gateway refuses the key's next call.
  expect(
    (await initializeGateway(page.request, token, "settings-e2e")).status(),
  ).toBe(401);
  await expect(row.getByRole("button", { name: "Revoke" })).toHaveCount(0);
  await page.reload();
  await expect(row).toContainText("Revoked");
});

test("an attorney saves a chat-model key, sees “Your key”, and removes it", async ({
  page,
}) => {
  await openSettings(page, "attorney");
  const auth = await bearer(page);
  try {
    const card = page.getByRole("article", { name: "Anthropic" });
    await expect(card).toBeVisible();
    const secret = "sk-ant-e2e-0123456789abcdef";
    const box = card.getByPlaceholder(/sk-ant-…|Saved key hidden/);
    await box.fill(`  ${secret}  `);
    await card.getByRole("button", { name: "Save" }).click();
    await expect(card.getByText("Your key")).toBeVisible();
    await expect(
      card.getByText(
        "Chat is using your saved key for this provider. The key is encrypted and never displayed after saving.",
      ),
    ).toBeVisible();
    await expect(box).toHaveValue("");
    const status = await (
      await page.request.get("/api/settings/api-keys", {
        headers: { Authorization: `Bearer ${auth}` },
      })
    ).text();
    expect(JSON.parse(status).anthropic).toMatchObject({
      configured: true,
      source: "user",
    });
    expect(status).not.toContain(secret);
    await page.setViewportSize({ width: 1400, height: 3000 });
    await page.screenshot({ path: join(screens, "settings.png") });

    const axe = await new AxeBuilder({ page })
      .withTags(["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"])
      .options({ rules: { "label-content-name-mismatch": { enabled: true } } })
      .analyze();
    expect(
      axe.violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
        .map(
          (v) =>
            `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`,
        ),
    ).toEqual([]);

    await card.getByRole("button", { name: "Remove" }).click();
    await expect(card.getByText("Your key")).toBeHidden();
    await expect(card.getByRole("button", { name: "Remove" })).toHaveCount(0);
  } finally {
    // Journeys after this one ask questions; no saved key may reach them.
    await page.request.put("/api/settings/api-keys/anthropic", {
      headers: { Authorization: `Bearer ${auth}` },
      data: { api_key: null },
    });
  }
});

test("a viewer's settings have no Appearance or Chat Model Keys", async ({
  page,
}) => {
  const asked: string[] = [];
  page.on("request", (request) => asked.push(new URL(request.url()).pathname));
  await openSettings(page, "viewer");
  await expect(
    page.getByRole("region", { name: "Local agent access" }),
  ).toBeVisible();
  await expect(
    page.getByRole("region", {
      name: "Agent Instructions & MCP Integration Guide",
    }),
  ).toBeVisible();
  await expect(page.getByRole("region", { name: "Appearance" })).toHaveCount(0);
  await expect(
    page.getByRole("region", { name: "Chat Model Keys" }),
  ).toHaveCount(0);
  expect(asked).not.toContain("/api/settings/api-keys");
  await page.setViewportSize({ width: 1400, height: 2400 });
  await page.screenshot({ path: join(screens, "settings-viewer.png") });
});
