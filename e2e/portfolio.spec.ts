import { mkdirSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { userWithRole, type DemoUser } from "./support/credentials";
import { signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

interface CaseRow {
  id: number;
  case_caption?: string | null;
  claimant_name?: string | null;
  nyscef_index_number?: string | null;
  accident_date?: string | null;
  is_priority?: boolean | null;
}

const HOT = "Hot Cases";
const UNDATED = "Date of loss not extracted";

/** The list the service gives a user, read with that user's own token from the page. */
async function casesFromPage(page: Page): Promise<CaseRow[]> {
  return page.evaluate(async () => {
    const raw = localStorage.getItem("tarsel_session");
    const token = raw
      ? (JSON.parse(raw) as { access_token: string }).access_token
      : "";
    const response = await fetch("/api/cases?limit=500", {
      headers: { Authorization: `Bearer ${token}` },
    });
    if (!response.ok) throw new Error(`GET /api/cases → ${response.status}`);
    const body = (await response.json()) as CaseRow[] | { cases: CaseRow[] };
    return Array.isArray(body) ? body : body.cases;
  });
}

/** Admin's list, read over a separate sign-in. */
async function adminCases(page: Page): Promise<CaseRow[]> {
  const admin = userWithRole("admin");
  const login = await page.request.post("/api/auth/login", {
    data: { email: admin.email, password: admin.password },
  });
  expect(login.ok()).toBe(true);
  const { access_token } = (await login.json()) as { access_token: string };
  const response = await page.request.get("/api/cases?limit=500", {
    headers: { Authorization: `Bearer ${access_token}` },
  });
  expect(response.ok()).toBe(true);
  const body = (await response.json()) as CaseRow[] | { cases: CaseRow[] };
  return Array.isArray(body) ? body : body.cases;
}

function expectedGroup(row: CaseRow): string {
  if (row.is_priority === true) return HOT;
  const match = /^(\d{4})-\d{2}-\d{2}/.exec(row.accident_date ?? "");
  return match ? match[1] : UNDATED;
}

async function openPortfolio(page: Page, user: DemoUser) {
  await signIn(page, user);
  await page.goto("/cases");
  await expect(
    page.getByRole("heading", { name: "Cases", level: 1 }),
  ).toBeVisible();
}

const grid = (page: Page) => page.getByRole("treegrid", { name: "Cases" });
const groupRows = (page: Page) =>
  grid(page).locator('[role="row"][aria-expanded]');

test("admin sees Hot Cases first, years ascending, undated cases last", async ({
  page,
}) => {
  await openPortfolio(page, userWithRole("admin"));
  const cases = await casesFromPage(page);
  const labels = [...new Set(cases.map(expectedGroup))];
  expect(labels, "the demo seed should hold undated cases").toContain(UNDATED);
  expect(labels, "the demo seed should hold hot cases").toContain(HOT);
  const years = labels
    .filter((l) => l !== HOT && l !== UNDATED)
    .sort((a, b) => Number(a) - Number(b));

  await expect(groupRows(page).first()).toBeVisible();
  const shown = await groupRows(page).evaluateAll((rows) =>
    rows.map((row): [string, string] => [
      row.textContent ?? "",
      row.getAttribute("aria-expanded") ?? "",
    ]),
  );
  expect(shown.map(([text]) => text.replace(/\(\d+\)$/, ""))).toEqual([
    HOT,
    ...years,
    UNDATED,
  ]);
  expect(shown.map(([, open]) => open)).toEqual(
    shown.map(([text]) => String(text.startsWith(HOT))),
  );
  const hotCount = cases.filter((c) => expectedGroup(c) === HOT).length;
  expect(shown[0][0]).toBe(`${HOT}(${hotCount})`);
  await expect(
    page.getByRole("heading", { name: "Cases", level: 1 }),
  ).toBeVisible();
  await page.screenshot({ path: `${shots}/portfolio-wide.png` });

  await page.getByRole("button", { name: "Chat" }).click();
  await grid(page).getByRole("row").nth(2).click();
  await expect(
    page.getByRole("complementary", { name: "Ask Merid" }),
  ).toBeVisible();
  await page.screenshot({ path: `${shots}/portfolio-chat.png` });
});

test("raising a case persists across a reload", async ({ page }) => {
  await openPortfolio(page, userWithRole("admin"));
  const cases = await casesFromPage(page);
  const target = cases.find(
    (c) => c.is_priority !== true && c.accident_date && c.nyscef_index_number,
  );
  if (!target) throw new Error("no dated case outside the hot cases to raise");
  const index = target.nyscef_index_number!;
  const search = page.getByRole("searchbox", { name: "Search cases" });
  const row = grid(page).getByRole("row").filter({ hasText: index });

  await search.fill(index);
  // While the quick filter holds, the group of a matching case opens by itself.
  await expect(groupRows(page).first()).toHaveAttribute(
    "aria-expanded",
    "true",
  );
  await expect(row).toBeVisible();
  const patched = page.waitForResponse(
    (r) =>
      r.url().endsWith(`/api/cases/${target.id}`) &&
      r.request().method() === "PATCH",
  );
  await row.getByTitle("Raise to hot cases").click();
  expect((await patched).ok()).toBe(true);
  await expect(groupRows(page).first()).toHaveText(`${HOT}(1)`);
  await expect(
    row.getByTitle("Relegate back to its year of loss"),
  ).toBeVisible();

  await page.reload();
  await page.getByRole("searchbox", { name: "Search cases" }).fill(index);
  await expect(groupRows(page)).toHaveCount(1);
  await expect(groupRows(page).first()).toHaveText(`${HOT}(1)`);
  await expect(
    row.getByTitle("Relegate back to its year of loss"),
  ).toBeVisible();

  // Relegate it again so the other specs see the seeded portfolio.
  await row.getByTitle("Relegate back to its year of loss").click();
  await expect(groupRows(page).first()).toHaveText(
    `${expectedGroup(target)}(1)`,
  );
});

test("an attorney sees only their own cases", async ({ page }) => {
  await openPortfolio(page, userWithRole("attorney"));
  const mine = await casesFromPage(page);
  const all = await adminCases(page);
  expect(mine.length).toBeGreaterThan(0);
  expect(mine.length).toBeLessThan(all.length);
  const allIds = new Set(all.map((c) => c.id));
  expect(mine.every((c) => allIds.has(c.id))).toBe(true);
  await expect(page.getByLabel(`${mine.length} cases`)).toBeVisible();

  const hidden = all.find(
    (c) => !mine.some((m) => m.id === c.id) && c.nyscef_index_number,
  );
  if (hidden) {
    await page
      .getByRole("searchbox", { name: "Search cases" })
      .fill(hidden.nyscef_index_number!);
    await expect(grid(page).getByText("No cases found")).toBeVisible();
  }
});

test.describe("narrow window", () => {
  test.use({ viewport: { width: 390, height: 844 } });

  test("shows cards, and a card's chat button opens the case with chat=1", async ({
    page,
  }) => {
    await page.addInitScript(() => {
      const seen: string[] = [];
      (window as unknown as { __navigations: string[] }).__navigations = seen;
      const push = history.pushState.bind(history);
      history.pushState = (data, unused, url) => {
        if (url) seen.push(String(url));
        push(data, unused, url);
      };
    });
    await openPortfolio(page, userWithRole("attorney"));
    await expect(page.getByRole("region", { name: HOT })).toBeVisible();
    await expect(page.getByRole("treegrid")).toHaveCount(0);
    await page.screenshot({ path: `${shots}/portfolio-narrow.png` });

    const chat = page.getByRole("button", { name: /^Chat about / }).first();
    const label = (await chat.getAttribute("aria-label")) ?? "";
    await chat.click();
    await expect(page).toHaveURL(/\/cases\/\d+/);
    const navigations = await page.evaluate(
      () => (window as unknown as { __navigations: string[] }).__navigations,
    );
    expect(
      navigations.some((url) => /^\/cases\/\d+\?chat=1$/.test(url)),
      navigations.join(", "),
    ).toBe(true);
    expect(label).not.toBe("Chat about ");
  });
});
