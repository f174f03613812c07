import { mkdirSync } from "node:fs";
import { expect, test, type Locator, type Page } from "@playwright/test";
import { demoUsers, userWithRole } from "./support/credentials";
import { bearer, signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

const NEW_FOLDER = "New claimant - Anselm Okonkwo";
const CLAIMANT = "Anselm Okonkwo";
const STAGES = [
  "staged",
  "queued",
  "text_extraction",
  "triage",
  "extraction",
  "complete",
];

/** The attorney who joined last: no case of theirs is read by the other journeys. */
function newAttorney() {
  const user = demoUsers().find(
    (u) => u.role === "attorney" && u.email.startsWith("new."),
  );
  if (!user) throw new Error("the seed has no new attorney");
  return user;
}

async function getJson<T>(page: Page, path: string): Promise<T> {
  const response = await page.request.get(path, {
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  expect(response.ok(), `${path}: ${response.status()}`).toBe(true);
  return (await response.json()) as T;
}

interface Hold {
  intake_id: number;
  filename: string;
  staging_status: string;
  confidence: number | null;
  case_id: number;
}

interface ReviewItem {
  document_id: number;
  case_id: number;
}

interface CaseRow {
  id: number;
  claimant_name?: string | null;
  case_name?: string | null;
}

async function cases(page: Page): Promise<CaseRow[]> {
  const body = await getJson<CaseRow[] | { cases: CaseRow[] }>(
    page,
    "/api/cases?limit=500",
  );
  return Array.isArray(body) ? body : body.cases;
}

/** The workbench's "Completed (7d)" counter. */
const completedTile = (bench: Page) =>
  bench.evaluate(() => {
    const term = [...document.querySelectorAll("dt")].find(
      (dt) => dt.textContent?.trim() === "Completed (7d)",
    );
    return Number(
      term?.nextElementSibling?.textContent?.replace(/\D/g, "") ?? NaN,
    );
  });

const tab = (page: Page, name: string) =>
  page.getByRole("tablist", { name: "Pipeline" }).getByRole("tab", { name });

const manifestTiles = (scope: Page | Locator) =>
  scope.getByRole("definition").first();

async function previewFolder(panel: Locator, source: string, folder: string) {
  await panel.getByLabel("Source").selectOption({ label: source });
  await panel.getByLabel("Folder link or ID").fill(folder);
  await panel.getByRole("button", { name: "Preview folder" }).click();
  await expect(panel.getByLabel("Folder contents")).toBeVisible({
    timeout: 20_000,
  });
  await expect(panel.getByRole("region", { name: "Scope" })).toBeVisible();
  await expect(panel.getByRole("region", { name: "Estimate" })).toBeVisible();
}

test.describe("Intake from a server folder", () => {
  test("a new claimant's folder becomes a case the assistant can cite", async ({
    page,
    context,
  }) => {
    test.setTimeout(120_000);
    await signIn(page, newAttorney());
    const before = await cases(page);

    await page.goto("/pipeline");
    await tab(page, "Intake").click();
    const panel = page.getByRole("region", {
      name: "Run a case from a folder",
    });
    await previewFolder(panel, "Server folder", NEW_FOLDER);
    const tiles = panel.getByLabel("Folder contents");
    await expect(tiles).toContainText("Files");
    await expect(tiles).toContainText("3");
    await expect(panel.getByRole("region", { name: "Scope" })).toContainText(
      "Est. processing time",
    );
    await expect(panel.getByRole("region", { name: "Estimate" })).toContainText(
      "Extractable docs",
    );
    void manifestTiles;

    await panel.getByRole("button", { name: "New case" }).click();
    await panel.getByLabel("Claimant name").fill(CLAIMANT);

    // The workbench in a second tab, watching the queue while the run works.
    const bench = await context.newPage();
    await bench.goto("/pipeline");
    await tab(bench, "Workbench").click();
    await expect(bench.getByText("Completed (7d)")).toBeVisible();
    const completedBefore = await completedTile(bench);

    await panel.getByRole("button", { name: "Run pipeline" }).click();
    const line = panel.getByRole("status").filter({ hasText: "Workflow" });
    await expect(line).toBeVisible();
    await expect(line).toContainText(/started|RUNNING|COMPLETED/);

    // The run page sits in a background tab meanwhile: read both with plain DOM reads.
    let completedNow = completedBefore;
    const stagesSeen = new Set<string>();
    const deadline = Date.now() + 60_000;
    while (Date.now() < deadline) {
      const rows = await bench.evaluate(() =>
        [
          ...document.querySelectorAll(
            'ul[aria-label="Processing queue rows"] > li',
          ),
        ]
          .map((li) => li.textContent ?? "")
          .filter((t) => t.includes("Okonkwo")),
      );
      for (const row of rows)
        for (const stage of STAGES)
          if (row.includes(stage)) stagesSeen.add(stage);
      const status = await page.evaluate(
        () =>
          [...document.querySelectorAll('[role="status"]')]
            .map((e) => e.textContent ?? "")
            .find((t) => t.includes("Workflow")) ?? "",
      );
      completedNow = await completedTile(bench);
      if (status.includes("COMPLETED") && completedNow >= completedBefore + 3)
        break;
      await bench.waitForTimeout(500);
    }
    await bench.screenshot({
      path: `${shots}/intake-workbench-queue.png`,
      fullPage: true,
    });
    await page.bringToFront();
    await expect(line).toContainText("COMPLETED", { timeout: 10_000 });
    await expect(line).toContainText(/3 of 3 files read/);
    await page.screenshot({
      path: `${shots}/intake-run-completed.png`,
      fullPage: true,
    });
    // Three small files are read within a second, before the queue's next refetch: the run's
    // movement shows in the status counters; queue stages are recorded when a refetch caught one.
    expect(
      completedNow,
      `queue stages seen: ${[...stagesSeen].join(", ")}`,
    ).toBe(completedBefore + 3);

    const after = await cases(page);
    const fresh = after.find((c) => !before.some((b) => b.id === c.id));
    expect(fresh, "the run opened a new case").toBeTruthy();
    await page.goto("/cases");
    // A case whose date of loss is not yet read sits in its own group, folded.
    await page
      .getByRole("button", { name: /^Date of loss not extracted/i })
      .click({ timeout: 20_000 });
    await expect(page.getByText(CLAIMANT).first()).toBeVisible({
      timeout: 20_000,
    });

    await page.goto(`/cases/${fresh!.id}?chat=1`);
    const chat = page.getByRole("complementary", { name: "Ask Merid" });
    await expect(chat).toBeVisible({ timeout: 30_000 });
    const box = chat.getByRole("textbox", { name: "Question" });
    await box.fill(
      "Which fracture does the emergency department record describe?",
    );
    await box.press("Enter");
    const answer = chat.locator("[data-answer]").last();
    await expect(answer).toBeVisible({ timeout: 60_000 });
    await expect(answer.locator("[data-citation]").first()).toBeVisible({
      timeout: 60_000,
    });
  });

  test("holds, review items and cleanup are decided from the workbench", async ({
    page,
  }) => {
    test.setTimeout(90_000);
    await signIn(page, userWithRole("attorney"));
    const holdsBefore = await getJson<Hold[]>(page, "/api/pipeline/staging");
    const pending = holdsBefore.filter((h) => h.staging_status === "pending");
    const matched = pending.find((h) => h.confidence !== null)!;
    const unmatched = pending.find((h) => h.confidence === null)!;
    const other = pending.find((h) => h !== matched && h !== unmatched)!;
    expect([matched, unmatched, other].every(Boolean)).toBe(true);

    await page.goto("/pipeline");
    await tab(page, "Workbench").click();
    const holds = page.getByRole("region", { name: "Intake holds" });
    // Decided holds keep their rows (same filenames may recur): the pending one is meant.
    const row = (h: Hold) =>
      holds
        .getByRole("row")
        .filter({ has: page.getByLabel(`Select ${h.filename}`) })
        .filter({ hasText: "pending" });
    await expect(row(matched)).toBeVisible({ timeout: 20_000 });
    await page.screenshot({
      path: `${shots}/intake-workbench-holds.png`,
      fullPage: true,
    });

    await row(matched).getByRole("button", { name: "Approve" }).click();
    await expect(
      holds.getByText(
        `Intake #${matched.intake_id} approved and filed to its case.`,
      ),
    ).toBeVisible();

    await row(unmatched).getByRole("button", { name: "Reassign" }).click();
    const target = (await cases(page))[0];
    await row(unmatched)
      .getByLabel("Reassign to case")
      .selectOption(String(target.id));
    await row(unmatched).getByRole("button", { name: "Confirm" }).click();
    await expect(
      holds.getByText(
        `Intake #${unmatched.intake_id} reassigned to case #${target.id} and filed.`,
      ),
    ).toBeVisible();

    await row(other).getByRole("button", { name: "Reject" }).click();
    await row(other).getByRole("button", { name: "Confirm reject" }).click();
    await expect(
      holds.getByText(`Intake #${other.intake_id} rejected.`),
    ).toBeVisible();

    await holds.screenshot({
      path: `${shots}/intake-workbench-holds-decided.png`,
    });
    const holdsAfter = await getJson<Hold[]>(page, "/api/pipeline/staging");
    const statusOf = (h: Hold) =>
      holdsAfter.find((a) => a.intake_id === h.intake_id)?.staging_status;
    expect([statusOf(matched), statusOf(unmatched), statusOf(other)]).toEqual([
      "approved",
      "approved",
      "rejected",
    ]);

    // Review items: approve one, reject one, correct the type of a third in the viewer.
    const review = page.getByRole("list", { name: "Documents pending review" });
    const items = await getJson<ReviewItem[]>(
      page,
      "/api/pipeline/review?limit=50",
    );
    expect(items.length).toBeGreaterThan(3);
    const pdfs = items.slice(0, 3);
    const card = (item: ReviewItem) =>
      review.getByRole("listitem").filter({
        has: page.getByText(`Document #${item.document_id}`, { exact: true }),
      });
    await card(pdfs[0]).getByRole("button", { name: "Approve" }).click();
    await expect(
      page.getByText(`Document #${pdfs[0].document_id} approved.`),
    ).toBeVisible();
    await expect(card(pdfs[0])).toHaveCount(0);
    await card(pdfs[1]).getByRole("button", { name: "Reject" }).click();
    await expect(
      page.getByText(`Document #${pdfs[1].document_id} rejected.`),
    ).toBeVisible();
    await expect(card(pdfs[1])).toHaveCount(0);

    await card(pdfs[2]).getByRole("button", { name: "View" }).click();
    await expect(page.locator("[data-document-viewer]")).toBeVisible();
    await page.getByRole("button", { name: "Correct type" }).click();
    const dialog = page.getByRole("dialog", { name: "Correct document type" });
    await dialog.getByRole("button", { name: "Search all types…" }).click();
    await dialog
      .getByRole("textbox", { name: "Search types" })
      .fill("surgical");
    await dialog.getByRole("option", { name: /Surgical Report/ }).click();
    await expect(page.locator("[data-document-viewer]")).toBeHidden();
    await expect(card(pdfs[2])).toHaveCount(0, { timeout: 15_000 });
    const left = await getJson<ReviewItem[]>(
      page,
      "/api/pipeline/review?limit=50",
    );
    expect(left.map((i) => i.document_id)).not.toContain(pdfs[2].document_id);

    // Cleanup: the counts the service reads now.
    const preview = await getJson<{
      review_queue: number;
      reclassify: number;
      poor_ocr_clear_now: number;
    }>(page, "/api/pipeline/review-queue/cleanup-preview");
    const cleanup = page.getByRole("region", {
      name: "Classification cleanup",
    });
    if (preview.reclassify + preview.poor_ocr_clear_now === 0) {
      await expect(cleanup).toContainText(
        `Nothing here can be cleared automatically. The ${preview.review_queue.toLocaleString()} documents still waiting need a person to look at them.`,
      );
    } else {
      await cleanup
        .getByRole("button", { name: "Clean up classification review" })
        .click();
      await cleanup
        .getByRole("button", { name: /^Confirm — clean up/ })
        .click();
      await expect(cleanup).toContainText(/Cleanup started on \d+/);
    }
    await cleanup.screenshot({ path: `${shots}/intake-workbench-cleanup.png` });
  });

  test("the case's Documents tab offers the intake locked to the case", async ({
    page,
  }) => {
    await signIn(page, userWithRole("attorney"));
    const holds = await getJson<Hold[]>(page, "/api/pipeline/staging");
    const caseId = holds[0].case_id;
    const sources = await getJson<{ source: string; folders?: string[] }[]>(
      page,
      "/api/pipeline/intake/sources",
    );
    const folder = sources
      .find((s) => s.source === "local_folder")!
      .folders!.find((f) => f.startsWith(`TAR-${caseId} `))!;
    expect(folder).toBeTruthy();
    await page.goto(`/cases/${caseId}?tab=Documents&docs_view=intake`);
    const panel = page.getByRole("region", {
      name: "Add a folder to this case",
    });
    await expect(panel).toBeVisible({ timeout: 30_000 });
    await expect(panel).toContainText(`TAR-${caseId} · Current case`);
    await expect(panel.getByRole("button", { name: "New case" })).toHaveCount(
      0,
    );
    await previewFolder(panel, "Server folder", folder);
    await expect(panel).toContainText(/possible duplicates? already/);
    // The 101 MB camera export is over the limit.
    await expect(panel.getByLabel("Folder contents")).toContainText(
      /Oversized\s*1/,
    );

    const started = page.waitForRequest("**/api/pipeline/intake/run");
    await panel.getByRole("button", { name: "Run pipeline" }).click();
    const sent = (await started).postDataJSON() as {
      case_id: number | null;
      claimant_name: string | null;
    };
    expect(sent).toMatchObject({ case_id: caseId, claimant_name: null });
    const line = panel.getByRole("status").filter({ hasText: "Workflow" });
    await expect(line).toContainText("COMPLETED", { timeout: 30_000 });
    await expect(line).toContainText(/held for review/);
    await panel.screenshot({ path: `${shots}/intake-case-locked.png` });
  });
});
