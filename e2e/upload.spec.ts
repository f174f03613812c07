import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, test, type Locator, type Page } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { bearer, signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

// One of each kind the service reads, written fresh for the run (see the script's notes).
const fixtures = mkdtempSync(join(tmpdir(), "merid-upload-fixtures-"));
execFileSync("/usr/bin/python3", [
  join(__dirname, "fixtures", "make_upload_fixtures.py"),
  fixtures,
]);
const fixture = (name: string) => join(fixtures, name);
test.afterAll(() => rmSync(fixtures, { recursive: true, force: true }));

interface CaseRow {
  id: number;
  doc_count: number;
}

interface CaseDocument {
  id: number;
  filename: string;
}

async function getJson<T>(
  page: Page,
  path: string,
): Promise<{ status: number; body: T }> {
  const response = await page.request.get(path, {
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  return {
    status: response.status(),
    body: response.ok() ? ((await response.json()) as T) : (null as T),
  };
}

async function documentsOf(
  page: Page,
  caseId: number,
): Promise<CaseDocument[]> {
  const { status, body } = await getJson<{ documents: CaseDocument[] }>(
    page,
    `/api/cases/${caseId}`,
  );
  expect(status).toBe(200);
  return body.documents;
}

/**
 * The attorney's last case: the other journeys read the first ones, and the documents added
 * here must not change what their questions cite.
 */
async function uploadCase(page: Page): Promise<number> {
  const { body } = await getJson<{ cases: CaseRow[] }>(
    page,
    "/api/cases?limit=500",
  );
  expect(body.cases.length).toBeGreaterThan(1);
  return body.cases[body.cases.length - 1].id;
}

interface Trace {
  review_state: { text_extracted: boolean | null };
  indexing: { status: string; chunk_count: number };
}

const summary = (page: Page): Locator =>
  page.locator('section[aria-label="Document upload"][role="status"]');

async function openDocumentsTab(page: Page, caseId: number) {
  await page.goto(`/cases/${caseId}?tab=Documents&docs_view=list`);
  await expect(page.getByRole("button", { name: "Add source" })).toBeVisible({
    timeout: 30_000,
  });
}

async function pick(page: Page, names: string[]) {
  await page
    .getByTestId("upload-picker")
    .setInputFiles(names.map((name) => fixture(name)));
}

test.describe.configure({ mode: "serial" });

test.describe("Uploading documents on the Documents tab", () => {
  let caseId = 0;

  test.beforeEach(async ({ page }) => {
    await signIn(page, userWithRole("attorney"));
    if (caseId === 0) caseId = await uploadCase(page);
  });

  test("each kind of document reaches the case, with its outcome on its line", async ({
    page,
  }) => {
    test.setTimeout(180_000);
    await openDocumentsTab(page, caseId);
    const expected: [string, string][] = [
      ["incident-report.pdf", "Incident Report"],
      ["scaffold-scan.pdf", "Other / Uncategorized"],
      ["site-photo.png", "Photograph"],
      ["foreman-statement.docx", "Other / Uncategorized"],
      ["site-letter.doc", "EBT — Defendant"],
      ["claim-email.msg", "Other / Uncategorized"],
    ];
    await pick(
      page,
      expected.map(([name]) => name),
    );
    const done = summary(page);
    await expect(done.getByRole("heading")).toHaveText("6 documents uploaded", {
      timeout: 150_000,
    });
    await page.screenshot({ path: `${shots}/upload-batch-outcomes.png` });
    // Each line: its tag ("OK"), the file's name, and what the service made of it.
    await expect(done.locator("li")).toHaveText(
      expected.map(([name, label]) => `OK${name} — ${label}`),
    );

    // What the service made of each: the scan was read by OCR and indexed, the photograph gave
    // no text, and the message's attachment became a document of its own.
    const documents = await documentsOf(page, caseId);
    const byName = new Map(documents.map((d) => [d.filename, d.id]));
    for (const name of [...expected.map(([n]) => n), "tellbridge-invoice.pdf"])
      expect(byName.has(name), `${name} is on the case`).toBe(true);
    const trace = async (name: string) =>
      (await getJson<Trace>(page, `/api/pipeline/trace/${byName.get(name)}`))
        .body;
    const scan = await trace("scaffold-scan.pdf");
    expect(scan.review_state.text_extracted).toBe(true);
    expect(scan.indexing.chunk_count).toBeGreaterThan(0);
    const photo = await trace("site-photo.png");
    expect(photo.review_state.text_extracted).toBe(false);
    expect(photo.indexing.status).toBe("no_text");

    // The batch needed nothing more: it dismisses itself and the list shows the new documents.
    await expect(page.getByRole("button", { name: "Add source" })).toBeVisible({
      timeout: 15_000,
    });
    for (const [name] of expected)
      await expect(
        page.getByRole("button", { name: `Preview ${name}` }),
      ).toBeVisible();
  });

  test("the same bytes again are a duplicate; other bytes under the name become its updated version", async ({
    page,
  }) => {
    test.setTimeout(120_000);
    const original = (await documentsOf(page, caseId)).find(
      (d) => d.filename === "incident-report.pdf",
    );
    expect(
      original,
      "the first journey filed the incident report",
    ).toBeTruthy();
    await openDocumentsTab(page, caseId);

    await pick(page, ["incident-report.pdf"]);
    const duplicate = summary(page);
    await expect(duplicate.getByRole("heading")).toHaveText(
      "Duplicate — already exists",
      { timeout: 60_000 },
    );
    await expect(duplicate).toContainText(
      `Matches#${original!.id} — incident-report.pdf`,
    );
    await expect(
      duplicate.getByRole("button", { name: "Upload as Updated Version" }),
    ).toHaveCount(0);
    await page.screenshot({ path: `${shots}/upload-duplicate.png` });
    await duplicate.getByRole("button", { name: "View existing" }).click();
    await expect(page.locator("[data-document-viewer]")).toBeVisible();
    await expect(page.locator("[data-pdf-viewer]")).toBeVisible({
      timeout: 30_000,
    });

    await openDocumentsTab(page, caseId);
    await pick(page, ["updated/incident-report.pdf"]);
    const offered = summary(page);
    await expect(offered.getByRole("heading")).toHaveText(
      "Duplicate — already exists",
      { timeout: 60_000 },
    );
    await offered
      .getByRole("button", { name: "Upload as Updated Version" })
      .click();
    await expect(summary(page).getByRole("heading")).toHaveText(
      "Document processed successfully",
      { timeout: 60_000 },
    );
    await expect(summary(page)).toContainText("Classified asIncident Report");
    await page.screenshot({ path: `${shots}/upload-updated-version.png` });
    // The new version is operative and listed; the one it replaced has left the list.
    const versions = (await documentsOf(page, caseId)).filter(
      (d) => d.filename === "incident-report.pdf",
    );
    expect(versions).toHaveLength(1);
    expect(versions[0].id).not.toBe(original!.id);
  });

  test("a question answered from the scan cites it, and the citation opens the scan highlighted", async ({
    page,
  }) => {
    test.setTimeout(120_000);
    const scanId = (await documentsOf(page, caseId)).find(
      (d) => d.filename === "scaffold-scan.pdf",
    )!.id;
    await page.goto(`/cases/${caseId}?chat=1`);
    const chat = page.getByRole("complementary", { name: "Ask Merid" });
    await expect(chat).toBeVisible({ timeout: 30_000 });
    const box = chat.getByRole("textbox", { name: "Question" });
    await box.fill(
      "What did inspector Marisol Quennevaux find missing on the ninth level scaffold bay?",
    );
    await box.press("Enter");
    const answer = chat.locator("[data-answer]").last();
    await expect(answer).toBeVisible({ timeout: 60_000 });
    const citation = answer
      .locator("[data-citation]")
      .filter({ hasText: new RegExp(`^#${scanId}\\b`) })
      .first();
    await expect(citation).toBeVisible();
    await citation.click();

    await expect(page.locator("[data-pdf-viewer]")).toBeVisible({
      timeout: 30_000,
    });
    await expect(page.locator("[data-viewer-status]")).toHaveText(
      /PDF highlight found on p\.1/,
      { timeout: 30_000 },
    );
    const box0 = page.locator("[data-highlight-box]").first();
    await expect(box0).toBeVisible();
    await expect(page.locator('[data-page-number="1"] canvas')).toBeVisible();
    await box0.scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${shots}/upload-scan-citation.png` });
  });

  test("a corrupt PDF fails and is retried from the file ingestion strip's failures panel", async ({
    page,
  }) => {
    test.setTimeout(180_000);
    await openDocumentsTab(page, caseId);
    await pick(page, ["corrupt.pdf"]);
    const failed = summary(page);
    await expect(failed.getByRole("heading")).toHaveText("Upload failed", {
      timeout: 60_000,
    });
    await expect(
      failed.getByRole("button", { name: "Try again" }),
    ).toBeVisible();
    await page.screenshot({ path: `${shots}/upload-corrupt-failed.png` });

    const strip = page.getByRole("button", {
      name: "Show file ingestion details",
    });
    await expect(strip).toContainText("File ingestion", { timeout: 30_000 });
    await strip.click();
    const details = page.getByRole("region", {
      name: "File ingestion details",
    });
    const row = details.locator("li").filter({ hasText: "corrupt.pdf" });
    await expect(row).toBeVisible();
    await page.screenshot({ path: `${shots}/upload-failures-panel.png` });

    // The retry reaches the service, which reads the file again and counts the attempt.
    const documentId = (await documentsOf(page, caseId)).find(
      (d) => d.filename === "corrupt.pdf",
    )?.id;
    await row.getByRole("button", { name: "Retry" }).click();
    await expect
      .poll(
        async () => {
          const { body } = await getJson<{
            failures: { document_id: number; retry_count: number }[];
          }>(page, `/api/pipeline/case/${caseId}/failures`);
          return body.failures.find(
            (f) =>
              f.document_id === documentId ||
              (documentId === undefined && f.retry_count > 0),
          )?.retry_count;
        },
        { timeout: 30_000 },
      )
      .toBe(1);
    await page.screenshot({ path: `${shots}/upload-failure-retried.png` });
  });
});

test("a failure at its retry limit is dismissed in two presses and kept in the case history", async ({
  page,
}) => {
  await signIn(page, userWithRole("attorney"));
  // The demo files a password-protected payroll PDF, retried to its limit, in one case of the
  // attorney's firm.
  const { body } = await getJson<{ cases: CaseRow[] }>(
    page,
    "/api/cases?limit=500",
  );
  let target: { caseId: number; documentId: number; filename: string } | null =
    null;
  for (const c of body.cases) {
    const failures = await getJson<{
      failures: { document_id: number; filename: string; retryable: boolean }[];
    }>(page, `/api/pipeline/case/${c.id}/failures`);
    const limited = failures.body.failures.find((f) => !f.retryable);
    if (limited) {
      target = {
        caseId: c.id,
        documentId: limited.document_id,
        filename: limited.filename,
      };
      break;
    }
  }
  if (!target)
    throw new Error(
      "the demo has no failure at its retry limit for this attorney",
    );

  await openDocumentsTab(page, target.caseId);
  await page
    .getByRole("button", { name: "Show file ingestion details" })
    .click();
  const details = page.getByRole("region", { name: "File ingestion details" });
  const row = details.locator("li").filter({ hasText: target.filename });
  await expect(row).toContainText("Retry limit reached.");
  await row.getByRole("button", { name: "Dismiss" }).click();
  // The first press only arms it; nothing is sent until the second.
  await expect(
    row.getByRole("button", { name: "Confirm dismiss" }),
  ).toBeVisible();
  expect(
    (
      await getJson<{ dismissed: { document_id: number }[] }>(
        page,
        `/api/pipeline/case/${target.caseId}/failures`,
      )
    ).body.dismissed.some((d) => d.document_id === target!.documentId),
  ).toBe(false);
  await row.getByRole("button", { name: "Confirm dismiss" }).click();
  await expect(
    page.getByText(`Document #${target.documentId} discarded`),
  ).toBeVisible();
  await expect(
    details.locator("li").filter({ hasText: target.filename }),
  ).toHaveCount(0, {
    timeout: 15_000,
  });
  await details.getByRole("button", { name: /^Dismissed failures — / }).click();
  await expect(
    details.getByText(new RegExp(target.filename.replace(/\./g, "\\."))),
  ).toBeVisible();
  await page.screenshot({ path: `${shots}/failure-dismissed.png` });
});
