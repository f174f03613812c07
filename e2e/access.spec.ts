import { mkdirSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { initializeGateway } from "./support/api";
import { setupLinkFromOutbox } from "./support/outbox";
import { bearer, signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

/** The case identifiers the service lists for the page's signed-in user. */
async function visibleCaseIds(page: Page): Promise<number[]> {
  const token = await bearer(page);
  const response = await page.request.get("/api/cases?limit=500", {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(response.ok()).toBe(true);
  const body = (await response.json()) as
    { id: number }[] | { cases: { id: number }[] };
  return (Array.isArray(body) ? body : body.cases)
    .map((c) => c.id)
    .sort((a, b) => a - b);
}

/** One MCP `initialize` call with an agent key; the gateway's status. */
async function gatewayStatus(page: Page, key: string): Promise<number> {
  return (
    await initializeGateway(page.request, key, "access-journey")
  ).status();
}

const section = (page: Page, title: string) =>
  page.getByRole("region", { name: title, exact: true });

test("an administrator sets up a firm's user, whose cases are exactly those granted", async ({
  page,
  browser,
}) => {
  const stamp = Date.now();
  const firmName = `Granite Row ${stamp}`;
  const email = `granite.${stamp}@granite.example`;
  const fullName = "Priya Castellanos";

  await signIn(page, userWithRole("admin"));
  await page.goto("/admin");
  await expect(
    page.getByRole("heading", { name: "System Operations & Governance" }),
  ).toBeVisible();
  await page.screenshot({ path: `${shots}/admin-top.png` });

  // A firm.
  const firms = section(page, "Firms");
  await firms.getByPlaceholder("New firm name…").fill(firmName);
  await firms.getByRole("button", { name: "Add firm" }).click();
  await expect(page.getByText(`Firm “${firmName}” created`)).toBeVisible();
  const firmRow = firms.getByRole("row").filter({ hasText: firmName });
  await expect(firmRow.getByRole("cell")).toHaveText([
    firmName,
    "0",
    "0",
    "Active",
  ]);

  // A user of that firm, with the account hand-off.
  const users = section(page, "Users");
  await users.getByLabel("New user email").fill(email);
  await users.getByLabel("New user full name").fill(fullName);
  await users.getByLabel("New user firm").selectOption({ label: firmName });
  await users.getByRole("button", { name: "Add user" }).click();
  const handoff = page.getByRole("dialog", { name: "Account Handoff Ready" });
  await expect(handoff).toContainText(`Account for ${email} is ready.`);
  await expect(handoff.getByRole("textbox")).toHaveValue(
    /\/account\/setup\?token=/,
  );
  await page.screenshot({ path: `${shots}/admin-handoff.png` });
  await handoff.getByRole("button", { name: "Done" }).click();
  const link = setupLinkFromOutbox(email);
  expect(link, "the outbox holds the account-ready mail").toBeTruthy();
  const userRow = users.getByRole("row").filter({ hasText: email });
  await expect(userRow.getByLabel(`Role for ${email}`)).toHaveValue("attorney");
  await expect(userRow.getByLabel(`Firm for ${email}`)).toHaveValue(/\d+/);

  // Two cases for the firm, one more for the user directly.
  const assignments = section(page, "Case assignments");
  await assignments
    .getByLabel("Assignment firm")
    .selectOption({ label: firmName });
  await expect(
    assignments.getByText(/^0 of \d+ cases assigned$/),
  ).toBeVisible();
  const boxes = assignments.getByRole("checkbox");
  const idOf = async (i: number) =>
    Number(
      /#(\d+)$/.exec(
        (await boxes.nth(i).locator("..").textContent()) ?? "",
      )![1],
    );
  const firmCases = [await idOf(0), await idOf(1)];
  await boxes.nth(1).check();
  await boxes.nth(0).check();
  await assignments.getByRole("button", { name: "Save assignments" }).click();
  await expect(
    page.getByText("Assignments saved — 2 added, 0 removed"),
  ).toBeVisible();
  await expect(firmRow.getByRole("cell").nth(2)).toHaveText("2");
  await expect(firmRow.getByRole("cell").nth(1)).toHaveText("1");

  const access = section(page, "User case access");
  await access
    .getByLabel("Access user")
    .selectOption({ label: `${fullName} — ${email}` });
  await expect(access.getByText(/^0 of \d+ cases granted$/)).toBeVisible();
  const directBox = access.getByRole("checkbox").nth(2);
  const direct = Number(
    /#(\d+)$/.exec((await directBox.locator("..").textContent()) ?? "")![1],
  );
  await directBox.check();
  await access.getByRole("button", { name: "Save case access" }).click();
  await expect(
    page.getByText("Case access saved — 1 added, 0 removed"),
  ).toBeVisible();
  await users.screenshot({ path: `${shots}/admin-users.png` });
  await access.screenshot({ path: `${shots}/admin-access.png` });

  // The user sets a password from the mailed link and sees exactly those cases.
  const context = await browser.newContext();
  const member = await context.newPage();
  const { pathname, search } = new URL(
    link as string,
    "http://placeholder.invalid",
  );
  await member.goto(`${pathname}${search}`);
  const password = "granite-lantern-quartz-58";
  await member.getByLabel("New password").fill(password);
  await member.getByLabel("Confirm password").fill(password);
  await member.getByRole("button", { name: "Save password" }).click();
  await expect(
    member.getByRole("heading", { name: "Password ready" }),
  ).toBeVisible();
  await signIn(member, { email, password, role: "attorney" });
  await expect(member).toHaveURL("/cases");
  expect(await visibleCaseIds(member)).toEqual(
    [...firmCases, direct].sort((a, b) => a - b),
  );
  const groups = member
    .getByRole("treegrid", { name: "Cases" })
    .locator('[role="row"][aria-expanded]');
  await expect(groups.first()).toBeVisible();
  const counts = await groups.evaluateAll((rows) =>
    rows.map((row) => Number(/\((\d+)\)$/.exec(row.textContent ?? "")?.[1])),
  );
  expect(counts.reduce((a, b) => a + b, 0)).toBe(3);
  await context.close();

  // A key bound to that user, shown once, then revoked.
  await userRow.getByRole("button", { name: `API keys for ${email}` }).click();
  const keys = section(page, "API access (MCP)");
  await expect(keys.getByText(`Managing keys for ${email}`)).toBeVisible();
  await expect(
    keys.getByText("No API keys for this user yet — issue one below."),
  ).toBeVisible();
  await expect(keys.getByLabel("New API key label")).toHaveValue(
    `${email} — local agent`,
  );
  await keys.getByRole("button", { name: "Issue key" }).click();
  const panel = keys.getByRole("region", { name: "API key ready" });
  const token = await panel.getByLabel("One-time API key").inputValue();
  expect(token).toMatch(/^mrd_/);
  await expect(panel.getByRole("tabpanel")).toContainText("Server URL: ");
  await panel.screenshot({ path: `${shots}/admin-key-issued.png` });
  expect(await gatewayStatus(page, token)).toBe(200);
  await panel
    .getByRole("button", { name: "Done — I stored the key safely" })
    .click();
  await expect(panel).toHaveCount(0);
  const keyRow = keys.getByRole("row").filter({ hasText: token.slice(0, 12) });
  await expect(keyRow).not.toContainText(token);
  await keyRow.getByRole("button", { name: "Revoke" }).click();
  await expect(keyRow.getByRole("cell").nth(4)).toHaveText("Revoked");
  await expect(keyRow.getByRole("button", { name: "Delete" })).toBeVisible();
  expect(await gatewayStatus(page, token)).toBe(401);
  await keys.screenshot({ path: `${shots}/admin-keys.png` });
  await section(page, "Operator keys (portfolio)").screenshot({
    path: `${shots}/admin-operator-keys.png`,
  });
});
