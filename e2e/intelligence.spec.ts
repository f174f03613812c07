import { mkdirSync } from "node:fs";
import {
  expect,
  test,
  type APIRequestContext,
  type Locator,
  type Page,
} from "@playwright/test";
import { demoUsers, userWithRole, type DemoUser } from "./support/credentials";
import { getJson, tokenFor } from "./support/api";
import { signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

interface Pulse {
  snapshot: { has_snapshot?: boolean; is_stale?: boolean };
}

interface SinceBriefing {
  has_briefing: boolean;
  count: number;
}

/** The firm's cases sorted by what the seed gave them: never briefed, and briefed then gone stale. */
async function seededCases(request: APIRequestContext, token: string) {
  const { cases } = await getJson<{
    cases: { id: number; docket_entry_count?: number }[];
  }>(request, token, "/api/cases?limit=500");
  // Cases without a docket first: the docket journey adds documents to cases in suit.
  cases.sort(
    (a, b) =>
      Number((a.docket_entry_count ?? 0) > 0) -
      Number((b.docket_entry_count ?? 0) > 0),
  );
  const never: number[] = [];
  const stale: number[] = [];
  for (const { id } of cases) {
    const since = await getJson<SinceBriefing>(
      request,
      token,
      `/api/cases/${id}/new-since-briefing`,
    );
    if (!since.has_briefing) {
      never.push(id);
      continue;
    }
    const pulse = await getJson<Pulse>(
      request,
      token,
      `/api/cases/${id}/pulse?limit=10`,
    );
    if (pulse.snapshot.is_stale && since.count > 0) stale.push(id);
  }
  return { never, stale };
}

function colleagueOf(user: DemoUser): DemoUser {
  const domain = user.email.split("@")[1];
  const colleague = demoUsers().find(
    (u) =>
      u.role === "attorney" &&
      u.email !== user.email &&
      u.email.endsWith(`@${domain}`),
  );
  if (!colleague) throw new Error("no second attorney in the firm");
  return colleague;
}

async function openTab(page: Page, name: string) {
  await page.getByRole("button", { name, exact: true }).click();
}

/**
 * Follows cited passages until one is drawn highlighted in the PDF: every one must open its
 * document on a page; a short or all-capitals quote may be refused by the viewer's quality
 * check and shown with its receipt only. `back` returns to the list between tries.
 */
async function expectOneHighlighted(
  page: Page,
  items: Locator,
  back: () => Promise<void>,
) {
  await expect(items.first()).toBeVisible();
  const count = Math.min(await items.count(), 8);
  const status = page.locator("[data-viewer-status]");
  for (let i = 0; i < count; i += 1) {
    if (i > 0) {
      await back();
      await expect(items.nth(i)).toBeVisible();
    }
    await items.nth(i).click();
    await expect(page.locator("[data-document-viewer]")).toBeVisible();
    await expect(status).toHaveText(
      /PDF highlight found on p\.\d+|Highlight skipped|receipt available at p\.\d+/,
      { timeout: 30_000 },
    );
    if (
      /PDF highlight found on p\.\d+/.test((await status.textContent()) ?? "")
    ) {
      await expect(page.locator("[data-highlight-box]").first()).toBeVisible();
      return;
    }
  }
  throw new Error(`none of the first ${count} cited passages was highlighted`);
}

async function updateIntelligence(page: Page) {
  await page.getByRole("button", { name: "Update Intelligence" }).click();
  await expect(
    page.getByRole("button", {
      name: /Intelligence updated — \d+ processed|Intelligence up to date/,
    }),
  ).toBeVisible({ timeout: 60_000 });
}

test.describe("Case intelligence", () => {
  test.describe.configure({ timeout: 120_000 });

  test("an unbriefed case is updated, analysed, briefed and its snapshot approved", async ({
    page,
  }) => {
    const attorney = userWithRole("attorney");
    const token = await tokenFor(page.request, attorney);
    const { never } = await seededCases(page.request, token);
    expect(
      never.length,
      "the seed leaves some cases unbriefed",
    ).toBeGreaterThan(0);
    const caseId = never[0];

    await signIn(page, attorney);
    await page.goto(`/cases/${caseId}`);
    await expect(page.getByText("No briefing yet")).toBeVisible();

    // Generate Briefing from the Defense tab, then follow one of its citations.
    await openTab(page, "Defense");
    await expect(page.getByText("No briefing generated yet")).toBeVisible();
    await page
      .getByRole("button", { name: "Generate Briefing", exact: true })
      .click();
    await expect(page.getByText(/Generated briefing/)).toBeVisible({
      timeout: 30_000,
    });
    await expect(page.getByText("No briefing yet")).toBeHidden();
    await expectOneHighlighted(page, page.locator("[data-citation]"), () =>
      openTab(page, "Defense"),
    );

    await page.goto(`/cases/${caseId}`);
    await updateIntelligence(page);

    // The Labor Law card: each supporting passage opens its document at the passage.
    await openTab(page, "Modules");
    await expect(page.getByText("M5 Legal Facts-to-Law Engine")).toBeVisible({
      timeout: 30_000,
    });
    await expect(page.getByText("Supporting Evidence Passages")).toBeVisible();
    await page.screenshot({
      path: `${shots}/intelligence-labor-law.png`,
      fullPage: true,
    });
    await expectOneHighlighted(
      page,
      page.locator("li > button").filter({ hasText: /"/ }),
      async () => {
        await openTab(page, "Modules");
        await expect(
          page.getByText("Supporting Evidence Passages"),
        ).toBeVisible();
      },
    );

    await page.goto(`/cases/${caseId}?tab=Defense`);
    await expect(
      page.getByRole("heading", { name: /Application snapshot v\d+/ }),
    ).toBeVisible({ timeout: 30_000 });
    await page.getByRole("button", { name: "Approve", exact: true }).click();
    await expect(
      page.getByRole("button", { name: "Approve", exact: true }),
    ).toHaveAttribute("aria-pressed", "true");
    await expect(page.getByText("Approved", { exact: true })).toBeVisible();
    await page.screenshot({
      path: `${shots}/intelligence-defense.png`,
      fullPage: true,
    });
  });

  test("a stale case shows what changed and turns current after update and regenerate", async ({
    page,
  }) => {
    const attorney = userWithRole("attorney");
    const token = await tokenFor(page.request, attorney);
    const { stale } = await seededCases(page.request, token);
    expect(stale.length, "the seed makes some snapshots stale").toBeGreaterThan(
      0,
    );
    const caseId = stale[0];

    await signIn(page, attorney);
    await page.goto(`/cases/${caseId}`);
    await expect(page.getByText("Since last briefing")).toBeVisible({
      timeout: 30_000,
    });
    const pulse = page
      .locator("section, div")
      .filter({
        has: page.getByRole("heading", { name: "Matter Pulse" }),
      })
      .last();
    await expect(
      page.getByRole("heading", { name: "Matter Pulse" }),
    ).toBeVisible();
    await expect(
      pulse.getByText("Stale", { exact: true }).first(),
    ).toBeVisible();
    await page.screenshot({
      path: `${shots}/intelligence-pulse-stale.png`,
      fullPage: true,
    });

    await updateIntelligence(page);
    await page
      .getByRole("button", {
        name: /Intelligence updated|Intelligence up to date/,
      })
      .click();
    const briefed = page.waitForResponse(
      (r) =>
        r.url().includes(`/api/cases/${caseId}/new-since-briefing`) && r.ok(),
      { timeout: 60_000 },
    );
    await page.getByRole("button", { name: "Regenerate Briefing" }).click();
    await briefed;
    await expect(page.getByText("Since last briefing")).toBeHidden({
      timeout: 30_000,
    });
    await page.getByRole("button", { name: "Refresh matter pulse" }).click();
    await expect(
      pulse.getByText("Current", { exact: true }).first(),
    ).toBeVisible();
    await expect(
      pulse.getByText("Marked stale by newer case material."),
    ).toBeHidden();
    await page.screenshot({
      path: `${shots}/intelligence-pulse.png`,
      fullPage: true,
    });

    await openTab(page, "Defense");
    await expect(
      page.getByRole("heading", { name: /Application snapshot v\d+/ }),
    ).toBeVisible({ timeout: 30_000 });
    await expect(page.getByText("Stale", { exact: true })).toBeHidden();
  });

  test("a colleague's briefing reaches an open page through the pulse poll", async ({
    page,
  }) => {
    const attorney = userWithRole("attorney");
    const token = await tokenFor(page.request, attorney);
    const { never } = await seededCases(page.request, token);
    const caseId = never[never.length - 1];
    const colleagueToken = await tokenFor(page.request, colleagueOf(attorney));

    await signIn(page, attorney);
    await page.goto(`/cases/${caseId}?tab=Defense`);
    await expect(page.getByText("No briefing generated yet")).toBeVisible();
    // Let the page's first pulse land before the colleague changes the case.
    await page.waitForTimeout(1000);

    const brief = await page.request.post(
      `/api/pipeline/case/${caseId}/brief`,
      { headers: { Authorization: `Bearer ${colleagueToken}` } },
    );
    expect(brief.ok()).toBe(true);
    await expect
      .poll(
        async () =>
          (
            await getJson<SinceBriefing>(
              page.request,
              colleagueToken,
              `/api/cases/${caseId}/new-since-briefing`,
            )
          ).has_briefing,
        { timeout: 30_000 },
      )
      .toBe(true);

    // The watcher's next poll sees the new pulse and reloads the case record.
    const polled = await page.waitForResponse(
      (r) => r.url().includes(`/api/cases/${caseId}/pulse`) && r.ok(),
      { timeout: 50_000 },
    );
    expect(polled.ok()).toBe(true);
    await expect(page.getByText(/Generated briefing/)).toBeVisible({
      timeout: 10_000,
    });
  });

  test("a viewer sees the intelligence but none of its controls", async ({
    page,
  }) => {
    const viewer = userWithRole("viewer");
    const token = await tokenFor(page.request, viewer);
    const { cases } = await getJson<{ cases: { id: number }[] }>(
      page.request,
      token,
      "/api/cases?limit=500",
    );
    const caseId = cases[1].id;
    await signIn(page, viewer);
    await page.goto(`/cases/${caseId}`);
    await expect(
      page.getByRole("heading", { name: "Matter Pulse" }),
    ).toBeVisible({
      timeout: 30_000,
    });
    await expect(
      page.getByRole("button", { name: "Update Intelligence" }),
    ).toHaveCount(0);
    await expect(
      page.getByRole("button", { name: "Regenerate Briefing" }),
    ).toHaveCount(0);
    await openTab(page, "Defense");
    await expect(
      page.getByRole("heading", { name: /Application snapshot v\d+/ }),
    ).toBeVisible({ timeout: 30_000 });
    await expect(
      page.getByRole("button", { name: "Approve", exact: true }),
    ).toHaveCount(0);
    await expect(
      page.getByRole("button", { name: "Generate Briefing", exact: true }),
    ).toHaveCount(0);
    const denied = await page.request.post(
      `/api/pipeline/case/${caseId}/brief`,
      {
        headers: { Authorization: `Bearer ${token}` },
      },
    );
    expect(denied.status()).toBe(403);
  });
});
