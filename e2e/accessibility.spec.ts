import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { bearer, signIn } from "./support/session";

// Every page a signed-in person reaches is checked with axe-core against WCAG 2.x A/AA; a
// serious or critical finding fails the journey and is listed with the elements it names.

const BLOCKING = new Set(["serious", "critical"]);

async function blockingFindings(page: Page): Promise<string[]> {
  const result = await new AxeBuilder({ page })
    .withTags(["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"])
    // "Label in name" (WCAG 2.5.3) is off by default in axe; speech users rely on it.
    .options({ rules: { "label-content-name-mismatch": { enabled: true } } })
    .analyze();
  return result.violations
    .filter((v) => BLOCKING.has(v.impact ?? ""))
    .map(
      (v) =>
        `${v.id} (${v.impact}): ${v.help} — ${v.nodes
          .map(
            (n) =>
              `${n.target.join(" ")} ${n.html.slice(0, 160)} ${n.failureSummary ?? ""}`,
          )
          .join(", ")}`,
    );
}

async function firstPdfOf(page: Page, caseId: number): Promise<number> {
  const response = await page.request.get(`/api/cases/${caseId}`, {
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  expect(response.ok()).toBe(true);
  const { documents: docs } = (await response.json()) as {
    documents: { id: number; content_type?: string }[];
  };
  const pdf = docs.find((d) => d.content_type === "application/pdf");
  expect(pdf, "a PDF in the first case").toBeTruthy();
  return pdf!.id;
}

async function firstCaseId(page: Page): Promise<number> {
  const response = await page.request.get("/api/cases?limit=5", {
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  expect(response.ok()).toBe(true);
  const body = (await response.json()) as
    { id: number }[] | { cases: { id: number }[] };
  return (Array.isArray(body) ? body : body.cases)[0].id;
}

test("no serious or critical accessibility findings on the pages a person reaches", async ({
  page,
}) => {
  test.setTimeout(180_000);
  const findings: Record<string, string[]> = {};
  const check = async (name: string) => {
    // Let fades and first reads settle so axe sees the page a person sees.
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(400);
    const found = await blockingFindings(page);
    if (found.length) findings[name] = found;
  };

  await page.goto("/");
  await expect(page.getByLabel("Work email")).toBeVisible();
  await check("sign-in");

  await signIn(page, userWithRole("attorney"));
  await expect(
    page.getByRole("button", { name: "Open →" }).first(),
  ).toBeVisible();
  await check("portfolio");

  const caseId = await firstCaseId(page);
  await page.goto(`/cases/${caseId}`);
  await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
  await check("case overview");

  await page.getByRole("button", { name: "Documents", exact: true }).click();
  await check("case documents");

  for (const tab of ["Modules", "Docket", "Defense", "Coverage"]) {
    await page.getByRole("button", { name: tab, exact: true }).click();
    await check(`case ${tab.toLowerCase()}`);
  }

  await page.goto(`/cases/${caseId}?chat=1`);
  const panel = page.getByRole("complementary", { name: "Ask Merid" });
  await expect(panel).toBeVisible({ timeout: 30_000 });
  await check("case with the assistant");

  await page.goto(
    `/cases/${caseId}?sidecar=preview&doc=${await firstPdfOf(page, caseId)}`,
  );
  await expect(page.locator("[data-pdf-viewer]")).toBeVisible({
    timeout: 30_000,
  });
  await check("document viewer");

  await page.goto("/pipeline");
  await check("pipeline");
  for (const tab of ["Intake", "Workbench"]) {
    await page.getByRole("tab", { name: tab }).click();
    await check(`pipeline ${tab.toLowerCase()}`);
  }

  await page.goto("/chat");
  await expect(page.getByRole("textbox").first()).toBeVisible({
    timeout: 30_000,
  });
  await check("chat");

  await page.goto("/settings");
  await expect(
    page.getByRole("heading", { name: "Account settings" }),
  ).toBeVisible();
  await check("settings");

  expect(findings).toEqual({});
});

test("no serious or critical findings in the administrator's console", async ({
  page,
}) => {
  test.setTimeout(120_000);
  await signIn(page, userWithRole("admin"));
  await page.goto("/admin");
  await expect(page.getByRole("columnheader").first()).toBeVisible({
    timeout: 30_000,
  });
  await page.waitForLoadState("networkidle");
  const findings: Record<string, string[]> = {};
  let found = await blockingFindings(page);
  if (found.length) findings.console = found;
  // A user's account panel open, as an administrator sees it while sending a link.
  await page
    .getByRole("button", { name: /^Setup \/ reset: Account setup for / })
    .nth(1)
    .click();
  found = await blockingFindings(page);
  if (found.length) findings["account panel"] = found;
  expect(findings).toEqual({});
});

// Contrast differs per theme: the portfolio and the case page in each of them. The
// administrator's account, whose stored theme no other journey changes.
for (const theme of ["minimal", "stock", "scotus", "dark"]) {
  test(`no serious or critical findings in the ${theme} theme`, async ({
    page,
  }) => {
    test.setTimeout(120_000);
    await page.addInitScript(
      (value) => localStorage.setItem("tarsel.theme", value),
      theme,
    );
    await signIn(page, userWithRole("admin"));
    await expect(page.locator("html").first()).toHaveAttribute(
      "data-theme",
      theme,
    );
    const findings: Record<string, string[]> = {};
    await page.waitForLoadState("networkidle");
    let found = await blockingFindings(page);
    if (found.length) findings.portfolio = found;
    await page.goto(`/cases/${await firstCaseId(page)}`);
    await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
    await page.waitForLoadState("networkidle");
    found = await blockingFindings(page);
    if (found.length) findings["case overview"] = found;
    expect(findings).toEqual({});
  });
}

test("no serious or critical findings on the reports a cfo runs", async ({
  page,
}) => {
  await signIn(page, userWithRole("cfo"));
  await expect(page).toHaveURL(/\/reports/);
  await page.waitForLoadState("networkidle");
  const findings: Record<string, string[]> = {};
  let found = await blockingFindings(page);
  if (found.length) findings.catalogue = found;
  await page
    .getByRole("button", { name: /Cases by stage and county/ })
    .first()
    .click();
  await page.getByRole("button", { name: "Run report" }).click();
  await expect(page.getByRole("table")).toBeVisible({ timeout: 30_000 });
  found = await blockingFindings(page);
  if (found.length) findings.run = found;
  expect(findings).toEqual({});
});

test("no serious or critical findings on a read-only viewer's case page", async ({
  page,
}) => {
  await signIn(page, userWithRole("viewer"));
  await page.goto(`/cases/${await firstCaseId(page)}`);
  await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
  await page.waitForLoadState("networkidle");
  expect(await blockingFindings(page)).toEqual([]);
});
