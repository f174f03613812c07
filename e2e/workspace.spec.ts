import { mkdirSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { demoUsers, userWithRole, type DemoUser } from "./support/credentials";
import { bearer, signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

interface CaseRow {
  id: number;
  case_caption?: string | null;
  claimant_name?: string | null;
}

async function api<T>(page: Page, path: string, method = "GET"): Promise<T> {
  const response = await page.request.fetch(path, {
    method,
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  expect(response.ok(), `${method} ${path} → ${response.status()}`).toBe(true);
  const text = await response.text();
  return (text ? JSON.parse(text) : null) as T;
}

async function caseList(page: Page): Promise<CaseRow[]> {
  const body = await api<CaseRow[] | { cases: CaseRow[] }>(
    page,
    "/api/cases?limit=500",
  );
  return Array.isArray(body) ? body : body.cases;
}

/** Two attorneys of the same firm (the first demo attorney and a colleague). */
function colleagues(): [DemoUser, DemoUser] {
  const first = userWithRole("attorney");
  const domain = first.email.split("@")[1];
  const other = demoUsers().find(
    (u) =>
      u.role === "attorney" &&
      u.email !== first.email &&
      u.email.endsWith(`@${domain}`),
  );
  if (!other) throw new Error("no second attorney in the first firm");
  return [first, other];
}

async function openCase(page: Page, id: number, query = "") {
  await page.goto(`/cases/${id}${query}`);
  await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
}

test("opens a case from the portfolio", async ({ page }) => {
  await signIn(page, userWithRole("attorney"));
  await page.getByRole("button", { name: "Open →" }).first().click();
  await expect(page).toHaveURL(/\/cases\/\d+$/);
  await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
  await expect(
    page.getByRole("button", { name: "Overview", pressed: true }),
  ).toBeVisible();
  await expect(
    page.getByRole("navigation", { name: "Case list" }),
  ).toBeVisible();
  await expect(page.getByText("Case Posture")).toBeVisible();
});

test("a court correction persists across a reload", async ({ page }) => {
  await signIn(page, userWithRole("attorney"));
  const [first] = await caseList(page);
  await openCase(page, first.id);
  const court = `Supreme Court, Kings County (Part ${Date.now() % 1000})`;
  await page.getByRole("button", { name: "Edit Court" }).click();
  const input = page.getByRole("textbox", { name: "Court" });
  await input.fill(court);
  await input.press("Enter");
  await expect(page.getByText("Court updated")).toBeVisible();
  await page.reload();
  await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
  await expect(page.locator("header dd", { hasText: court })).toBeVisible();
  await expect(page.locator("dd", { hasText: court })).toHaveCount(2);
});

test("a note is added and its author remembered", async ({ page }) => {
  await signIn(page, userWithRole("attorney"));
  const [first] = await caseList(page);
  await openCase(page, first.id);
  const text = `Call the carrier about the tender (${Date.now()})`;
  await page.getByPlaceholder("Add a note…").fill(text);
  await page.getByLabel("Note tag").selectOption("coverage");
  await page.getByLabel("Note author").fill("E. Whitcombe");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  const note = page.getByRole("listitem").filter({ hasText: text });
  await expect(note).toBeVisible();
  await expect(note).toContainText("E. Whitcombe ·");
  await expect(note).toContainText("Coverage");
  await expect(page.getByPlaceholder("Add a note…")).toHaveValue("");
  await page.reload();
  await expect(page.getByLabel("Note author")).toHaveValue("E. Whitcombe");
});

test("a message raises a colleague's unread badge, which clears once read", async ({
  browser,
}) => {
  const [author, reader] = colleagues();
  const readerPage = await (await browser.newContext()).newPage();
  await signIn(readerPage, reader);
  const authorPage = await (await browser.newContext()).newPage();
  await signIn(authorPage, author);

  const mine = new Set((await caseList(authorPage)).map((c) => c.id));
  const shared = (await caseList(readerPage)).find((c) => mine.has(c.id));
  if (!shared) throw new Error("the two attorneys share no case");
  await api(readerPage, `/api/cases/${shared.id}/messages/read`, "POST");

  await openCase(authorPage, shared.id);
  const body = `Deposition moved to Friday (${Date.now()})`;
  await authorPage
    .getByPlaceholder("Message the case team… (@name mentions someone)")
    .fill(body);
  await authorPage.getByRole("button", { name: "Send" }).click();
  await expect(authorPage.getByText(body)).toBeVisible();

  await readerPage.goto("/cases");
  const caption = shared.case_caption || shared.claimant_name || "";
  await readerPage.getByPlaceholder("Search cases…").fill(caption);
  const row = readerPage.getByRole("row").filter({ hasText: caption }).first();
  await expect(
    row.getByRole("img", { name: "1 unread message" }),
  ).toBeVisible();
  await row.getByRole("button", { name: "Open →" }).click();
  await expect(readerPage.getByText(body)).toBeVisible();
  await readerPage.getByRole("link", { name: "Back to cases" }).click();
  await readerPage.getByPlaceholder("Search cases…").fill(caption);
  await expect(
    readerPage.getByRole("row").filter({ hasText: caption }).first(),
  ).toBeVisible();
  await expect(
    readerPage
      .getByRole("row")
      .filter({ hasText: caption })
      .first()
      .getByRole("img", { name: /unread/ }),
  ).toHaveCount(0);
});

test("a county correction is kept by its canonical name with its history on the card", async ({
  page,
}) => {
  await signIn(page, userWithRole("attorney"));
  const rows = await caseList(page);
  const last = rows[rows.length - 1];
  await openCase(page, last.id);
  const edit = page.getByRole("button", { name: "Edit County / venue" });
  const input = page.getByRole("textbox", { name: "County / venue" });

  await edit.click();
  await input.fill("Brooklyn");
  await input.press("Enter");
  await expect(
    page.getByText(
      `Could not update county / venue: "Brooklyn" is not one of New York State's 62 counties.`,
    ),
  ).toBeVisible();
  await input.fill("  saint   lawrence county ");
  await input.press("Enter");
  await expect(page.getByText("County / venue updated")).toBeVisible();
  await expect(page.getByText("St. Lawrence County").first()).toBeVisible();

  await page.reload();
  const card = page
    .locator("div.rounded-lg")
    .filter({ has: page.getByText("County / venue", { exact: true }) });
  await card.getByText(/^Corrected by /).click();
  const history = card.getByRole("list", {
    name: "County / venue correction history",
  });
  await expect(history.getByRole("listitem").first()).toContainText(
    "→ St. Lawrence",
  );
  await expect(history.getByRole("listitem").first()).toContainText(
    "Source: header fact card edit",
  );
  await card.screenshot({ path: `${shots}/county-history.png` });
});

test("a viewer who opens a thread has no unread messages left on it", async ({
  browser,
}) => {
  const [author] = colleagues();
  const domain = author.email.split("@")[1];
  const viewer = demoUsers().find(
    (u) => u.role === "viewer" && u.email.endsWith(`@${domain}`),
  );
  if (!viewer) throw new Error("no viewer in the first firm");
  const viewerPage = await (await browser.newContext()).newPage();
  await signIn(viewerPage, viewer);
  const authorPage = await (await browser.newContext()).newPage();
  await signIn(authorPage, author);

  const mine = new Set((await caseList(authorPage)).map((c) => c.id));
  const shared = (await caseList(viewerPage)).find((c) => mine.has(c.id));
  if (!shared) throw new Error("the attorney and the viewer share no case");
  await openCase(authorPage, shared.id);
  const body = `Site inspection confirmed (${Date.now()})`;
  await authorPage
    .getByPlaceholder("Message the case team… (@name mentions someone)")
    .fill(body);
  await authorPage.getByRole("button", { name: "Send" }).click();
  await expect(authorPage.getByText(body)).toBeVisible();

  const unread = async () =>
    (
      await api<{ counts: Record<string, number> }>(
        viewerPage,
        "/api/messages/unread",
      )
    ).counts[String(shared.id)] ?? 0;
  expect(await unread()).toBeGreaterThan(0);
  await openCase(viewerPage, shared.id);
  await expect(viewerPage.getByText(body)).toBeVisible();
  await expect(
    viewerPage.getByPlaceholder(
      "Message the case team… (@name mentions someone)",
    ),
  ).toHaveCount(0);
  await expect.poll(unread).toBe(0);
});

test("an admin assigns and removes counsel", async ({ page }) => {
  await signIn(page, userWithRole("admin"));
  const [first] = await caseList(page);
  await openCase(page, first.id);
  const select = page.getByLabel("Assign user");
  await expect(select.locator("option").nth(1)).toBeAttached();
  const name = (await select.locator("option").nth(1).textContent()) ?? "";
  await select.selectOption({ index: 1 });
  await page.getByLabel("Assignment role").selectOption("case_admin");
  await page.getByRole("button", { name: "Add assignment" }).click();
  const remove = page.getByRole("button", { name: `Remove ${name}` });
  await expect(remove).toBeVisible();
  await expect(select).toHaveValue("");
  await remove.click();
  await expect(remove).toHaveCount(0);
});

test("a viewer sees no write control and Ask is not on their access", async ({
  page,
}) => {
  await signIn(page, userWithRole("viewer"));
  const [first] = await caseList(page);
  await openCase(page, first.id, "?sidecar=ask");
  await expect(page.getByText("Not available on your access")).toBeVisible();
  await expect(page.getByRole("button", { name: "Ask Merid" })).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Chat" })).toHaveCount(0);
  await page.getByRole("button", { name: "Close sidecar" }).click();
  await expect(page.getByText("Case Posture")).toBeVisible();
  await expect(page.getByPlaceholder("Add a note…")).toHaveCount(0);
  await expect(page.getByRole("button", { name: /^Edit / })).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Send" })).toHaveCount(0);
  await expect(
    page.getByRole("button", { name: "Add assignment" }),
  ).toHaveCount(0);
});

test("another firm's case is not found", async ({ browser }) => {
  const admin = await (await browser.newContext()).newPage();
  await signIn(admin, userWithRole("admin"));
  const all = await caseList(admin);
  const page = await (await browser.newContext()).newPage();
  await signIn(page, userWithRole("attorney"));
  const mine = new Set((await caseList(page)).map((c) => c.id));
  const foreign = all.find((c) => !mine.has(c.id));
  if (!foreign) throw new Error("every case is visible to the attorney");
  await page.goto(`/cases/${foreign.id}`);
  await expect(
    page.getByRole("heading", { name: "Case not found" }),
  ).toBeVisible();
  await expect(page.getByRole("link", { name: "Back to cases" })).toBeVisible();
});

test("screenshots: wide with the docked sidecar, and narrow", async ({
  page,
}) => {
  await signIn(page, userWithRole("attorney"));
  const [first] = await caseList(page);
  await openCase(page, first.id, "?sidecar=corr");
  await expect(
    page.getByRole("separator", { name: "Resize case workspace" }),
  ).toBeVisible();
  await expect(page.getByText("Activity Thread").first()).toBeVisible();
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: `${shots}/workspace-wide-docked.png` });

  await openCase(page, first.id, "?sidecar=intel");
  await page
    .getByRole("button", { name: "Expand sidecar over canvas" })
    .click();
  await expect(
    page.getByRole("dialog", { name: "Case workspace" }),
  ).toBeVisible();
  await page.screenshot({ path: `${shots}/workspace-wide-expanded.png` });
  await page.keyboard.press("Escape");
  await expect(page.getByRole("dialog")).toHaveCount(0);

  await page.setViewportSize({ width: 390, height: 844 });
  await openCase(page, first.id);
  await expect(
    page.getByRole("button", { name: "Ask merid about this case" }),
  ).toBeVisible();
  await page.screenshot({
    path: `${shots}/workspace-narrow.png`,
    fullPage: true,
  });
  await page.getByRole("button", { name: "Ask merid about this case" }).click();
  const dialog = page.getByRole("dialog", { name: "Case workspace" });
  await expect(dialog).toBeVisible();
  await page.screenshot({ path: `${shots}/workspace-narrow-sidecar.png` });
  await dialog.getByRole("button", { name: "Close sidecar" }).click();
  await expect(
    page.getByRole("button", { name: "Ask merid about this case" }),
  ).toBeFocused();
});
