import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import {
  expect,
  test,
  type APIRequestContext,
  type Page,
} from "@playwright/test";
import { demoUsers, userWithRole } from "./support/credentials";
import { getJson, tokenFor } from "./support/api";
import { signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

interface Run {
  run_id: string;
  template_id: string;
  status: string;
  created_by: string;
  error?: string | null;
}

async function visibleCaseIds(
  request: APIRequestContext,
  token: string,
): Promise<number[]> {
  const body = await getJson<
    { cases?: Array<{ id: number }> } | Array<{ id: number }>
  >(request, token, "/api/cases?limit=500");
  const cases = Array.isArray(body) ? body : (body.cases ?? []);
  return cases.map((c) => c.id);
}

const runsOf = (request: APIRequestContext, token: string, caseId: number) =>
  getJson<Run[]>(request, token, `/api/workflows/runs?case_id=${caseId}`);

/** The first case the token's user sees whose runs satisfy `pick`. */
async function caseWithRuns(
  request: APIRequestContext,
  token: string,
  pick: (runs: Run[]) => boolean,
): Promise<number> {
  for (const id of await visibleCaseIds(request, token)) {
    if (pick(await runsOf(request, token, id))) return id;
  }
  throw new Error("no visible case has such runs");
}

/**
 * The seeded failed run, and an attorney who sees its case but did not start it (a user with no
 * case at all could not open one here: case grants are made outside this build).
 */
async function seededFailure(request: APIRequestContext) {
  const admin = await tokenFor(request, userWithRole("admin"));
  const caseId = await caseWithRuns(request, admin, (runs) =>
    runs.some((r) => r.status === "failed"),
  );
  const failed = (await runsOf(request, admin, caseId)).find(
    (r) => r.status === "failed",
  );
  for (const user of demoUsers().filter((u) => u.role === "attorney")) {
    const token = await tokenFor(request, user);
    const headers = { Authorization: `Bearer ${token}` };
    const me = (await (
      await request.get("/api/auth/me", { headers })
    ).json()) as {
      full_name: string;
    };
    const sees = await request.get(`/api/workflows/runs?case_id=${caseId}`, {
      headers,
    });
    if (sees.ok() && me.full_name !== failed?.created_by) {
      return { caseId, failed, attorney: user, token };
    }
  }
  throw new Error("no other attorney sees the seeded failure");
}

/** Waits until the document the failed run names ("Doc #<n> is still being processed") is done. */
async function documentProcessed(
  request: APIRequestContext,
  token: string,
  caseId: number,
  error: string | null | undefined,
) {
  const id = Number(/Doc #(\d+)/.exec(error ?? "")?.[1]);
  expect(id, error ?? "").toBeGreaterThan(0);
  await expect
    .poll(
      async () => {
        const record = await getJson<{
          documents?: Array<{ id: number; operational_state?: string }>;
        }>(request, token, `/api/cases/${caseId}`);
        return record.documents?.find((d) => d.id === id)?.operational_state;
      },
      { timeout: 150_000, intervals: [1000] },
    )
    .toBe("complete");
}

const region = (page: Page, name: string) =>
  page.getByRole("region", { name, exact: true });

test("every template drafts to completion from its button on the Modules tab", async ({
  page,
}) => {
  test.setTimeout(300_000);
  const { caseId, failed, attorney, token } = await seededFailure(page.request);
  await documentProcessed(page.request, token, caseId, failed?.error);
  const templates = await getJson<{ id: string; title: string }[]>(
    page.request,
    token,
    "/api/workflows/templates",
  );
  expect(templates.length).toBeGreaterThan(0);
  await signIn(page, attorney);
  const before = await runsOf(page.request, token, caseId);
  await page.goto(`/cases/${caseId}?tab=Modules`);
  await expect(
    page.getByRole("region", { name: "Investigation" }),
  ).toBeVisible();
  // A module this attorney keeps collapsed is opened for the run and closed again after.
  const collapsed = await page.getByRole("button", { name: /^Expand / }).all();
  const reopened: string[] = [];
  for (const button of collapsed) {
    reopened.push(
      (await button.getAttribute("aria-label"))!.replace(/^Expand /, ""),
    );
    await button.click();
  }
  for (const t of templates) {
    await page.getByRole("button", { name: t.title, exact: true }).click();
    await expect(
      page.getByText(`${t.title} complete`, { exact: true }),
    ).toBeVisible({ timeout: 90_000 });
  }
  const made = (await runsOf(page.request, token, caseId)).filter(
    (r) => !before.some((b) => b.run_id === r.run_id),
  );
  expect(new Set(made.map((r) => r.template_id))).toEqual(
    new Set(templates.map((t) => t.id)),
  );
  expect(made.every((r) => r.status === "complete")).toBe(true);
  // The drafts go again, so the journeys after this one read the history they expect.
  for (const r of made) {
    const gone = await page.request.delete(`/api/workflows/runs/${r.run_id}`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect(gone.ok(), `DELETE ${r.run_id}: ${gone.status()}`).toBe(true);
  }
  for (const title of reopened) {
    await page.getByRole("button", { name: `Collapse ${title}` }).click();
  }
  await expect
    .poll(
      async () => await page.getByRole("button", { name: /^Expand / }).count(),
    )
    .toBe(reopened.length);
});

test("an attorney drafts, reads, downloads, retries and removes runs and keeps a hidden module", async ({
  page,
}) => {
  test.setTimeout(300_000);
  const { caseId, failed, attorney, token } = await seededFailure(page.request);
  // The seed fails the run on a document it leaves processing; drafts wait until it is done.
  await documentProcessed(page.request, token, caseId, failed?.error);
  await signIn(page, attorney);
  const before = await runsOf(page.request, token, caseId);

  await page.goto(`/cases/${caseId}?tab=Modules`);
  const investigation = region(page, "Investigation");
  await investigation
    .getByRole("button", { name: "Incident chronology", exact: true })
    .click();
  await page.screenshot({
    path: `${shots}/modules-active-run.png`,
    fullPage: true,
  });
  await expect(
    page.getByText("Incident chronology complete", { exact: true }),
  ).toBeVisible({
    timeout: 90_000,
  });

  const runs = await runsOf(page.request, token, caseId);
  const mine = runs.find((r) => !before.some((b) => b.run_id === r.run_id));
  expect(mine?.status).toBe("complete");
  expect(mine?.created_by).not.toBe("system");
  const deliverables = region(page, "Drafts & Deliverables");
  const row = deliverables
    .getByRole("listitem")
    .filter({ hasText: mine?.created_by ?? "" });
  const mineRow = row.filter({ hasText: "Incident chronology" }).first();
  await expect(mineRow).toBeVisible();
  await mineRow.scrollIntoViewIfNeeded();
  await page.screenshot({
    path: `${shots}/modules-history.png`,
    fullPage: true,
  });

  await mineRow
    .getByRole("button", { name: /Incident chronology Complete/ })
    .click();
  const dialog = page.getByRole("dialog", { name: "Incident chronology" });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByText(/Doc #\d+/).first()).toBeVisible();
  await page.screenshot({ path: `${shots}/modules-output-dialog.png` });
  await page.keyboard.press("Escape");
  await expect(dialog).toBeHidden();

  const downloading = page.waitForEvent("download");
  await mineRow.getByRole("button", { name: "Download" }).click();
  const download = await downloading;
  expect(download.suggestedFilename()).toMatch(
    new RegExp(`TAR-${caseId}\\.docx$`),
  );
  const saved = join(shots, download.suggestedFilename());
  await download.saveAs(saved);
  expect(readFileSync(saved).subarray(0, 4).toString("latin1")).toBe(
    "PK\u0003\u0004",
  );

  // The seeded failure: its retry settles complete.
  await deliverables.getByRole("button", { name: "Retry" }).first().click();
  await expect(
    page.getByText(/^(Workflow re-run complete|.+ complete)$/).first(),
  ).toBeVisible({ timeout: 60_000 });
  await expect(deliverables.getByRole("button", { name: "Retry" })).toHaveCount(
    0,
    {
      timeout: 30_000,
    },
  );
  await expect
    .poll(
      async () =>
        (await runsOf(page.request, token, caseId)).find(
          (r) => r.run_id === failed?.run_id,
        )?.status,
    )
    .toBe("complete");

  await mineRow
    .getByRole("button", { name: "Remove run from history" })
    .click();
  await expect(mineRow).toBeHidden();
  await expect
    .poll(async () =>
      (await runsOf(page.request, token, caseId)).some(
        (r) => r.run_id === mine?.run_id,
      ),
    )
    .toBe(false);

  await page.getByRole("button", { name: "Hide Discovery" }).click();
  await expect(
    page.getByRole("button", { name: "Show Discovery" }),
  ).toBeVisible();
  await page.reload();
  await expect(
    page.getByRole("button", { name: "Show Discovery" }),
  ).toBeVisible();
  await expect(region(page, "Investigation")).toBeVisible();
  await expect(region(page, "Discovery")).toHaveCount(0);
  await page.getByRole("button", { name: "Show Discovery" }).click();
  await expect(region(page, "Discovery")).toBeVisible();
});

test("a viewer sees the modules and may only download", async ({ page }) => {
  const viewer = userWithRole("viewer");
  const token = await tokenFor(page.request, viewer);
  const caseId = await caseWithRuns(page.request, token, (runs) =>
    runs.some((r) => r.status === "complete"),
  );
  await signIn(page, viewer);
  await page.goto(`/cases/${caseId}?tab=Modules`);
  for (const name of [
    "Investigation",
    "Discovery",
    "Motion Practice",
    "Drafts & Deliverables",
  ]) {
    await expect(region(page, name)).toBeVisible();
  }
  const deliverables = region(page, "Drafts & Deliverables");
  const downloadButton = deliverables
    .getByRole("button", { name: "Download" })
    .first();
  await expect(downloadButton).toBeVisible();
  await expect(
    page.getByRole("button", {
      name: /^(Hide|Collapse|Expand) (Investigation|Discovery|Motion Practice|Drafts)/,
    }),
  ).toHaveCount(0);
  await expect(page.getByRole("button", { name: "Retry" })).toHaveCount(0);
  await expect(
    page.getByRole("button", { name: "Remove run from history" }),
  ).toHaveCount(0);
  await expect(page.getByText("Workflows", { exact: true })).toHaveCount(0);
  await expect(
    page.getByRole("link", { name: "Portfolio reports" }),
  ).toHaveCount(0);

  const downloading = page.waitForEvent("download");
  await downloadButton.click();
  const download = await downloading;
  expect(download.suggestedFilename()).toMatch(/\.docx$/);
  const saved = join(shots, `viewer-${download.suggestedFilename()}`);
  await download.saveAs(saved);
  expect(readFileSync(saved).subarray(0, 2).toString("latin1")).toBe("PK");
});

test("an attorney whose preferences collapse Discovery finds it collapsed", async ({
  page,
}) => {
  const attorney = demoUsers().find((u) => u.email.startsWith("marcus."));
  if (!attorney)
    throw new Error("the seed has no attorney with Discovery collapsed");
  const token = await tokenFor(page.request, attorney);
  const prefs = await getJson<{
    case_modules?: { collapsed?: Record<string, boolean> };
  }>(page.request, token, "/api/me/prefs");
  expect(prefs.case_modules?.collapsed?.discovery).toBe(true);
  const [caseId] = await visibleCaseIds(page.request, token);
  await signIn(page, attorney);
  await page.goto(`/cases/${caseId}?tab=Modules`);
  const discovery = region(page, "Discovery");
  await expect(
    discovery.getByRole("button", { name: "Expand Discovery" }),
  ).toBeVisible();
  await expect(discovery.getByText("Workflows", { exact: true })).toHaveCount(
    0,
  );
  await expect(
    region(page, "Investigation").getByRole("button", {
      name: "Collapse Investigation",
    }),
  ).toBeVisible();
});
