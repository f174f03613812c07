import { mkdirSync } from "node:fs";
import {
  expect,
  test,
  type APIRequestContext,
  type Page,
} from "@playwright/test";
import { demoUsers, userWithRole, type DemoUser } from "./support/credentials";
import { signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

const QUESTION = "What happened on the day of the accident?";

async function tokenFor(
  request: APIRequestContext,
  user: DemoUser,
): Promise<string> {
  const response = await request.post("/api/auth/login", {
    data: { email: user.email, password: user.password },
  });
  expect(response.ok()).toBe(true);
  return ((await response.json()) as { access_token: string }).access_token;
}

interface CaseDocument {
  id: number;
  document_type: string | null;
  content_type: string;
}

async function casesOf(request: APIRequestContext, token: string) {
  const response = await request.get("/api/cases?limit=500", {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(response.ok()).toBe(true);
  return (
    (await response.json()) as { cases: { id: number; defense_firm: string }[] }
  ).cases;
}

async function documentsOf(
  request: APIRequestContext,
  token: string,
  caseId: number,
): Promise<CaseDocument[]> {
  const response = await request.get(`/api/cases/${caseId}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(response.ok()).toBe(true);
  return ((await response.json()) as { documents: CaseDocument[] }).documents;
}

/** Where the highlight boxes sit relative to the page canvas they mark. */
async function boxesInsidePage(page: Page) {
  return page.evaluate(() => {
    const boxes = [
      ...document.querySelectorAll<HTMLElement>("[data-highlight-box]"),
    ];
    return boxes.map((box) => {
      const pageBox = box.closest("[data-page-number]");
      const b = box.getBoundingClientRect();
      const p = pageBox?.getBoundingClientRect();
      return {
        page: pageBox?.getAttribute("data-page-number") ?? null,
        inside:
          !!p &&
          b.width > 0 &&
          b.height > 0 &&
          b.left >= p.left - 1 &&
          b.right <= p.right + 1 &&
          b.top >= p.top - 1 &&
          b.bottom <= p.bottom + 1,
      };
    });
  });
}

test.describe("Document viewer", () => {
  test("a cited answer opens the PDF with the passage highlighted and the receipt beside it", async ({
    page,
  }) => {
    const attorney = userWithRole("attorney");
    await signIn(page, attorney);
    const token = await tokenFor(page.request, attorney);
    const caseId = (await casesOf(page.request, token))[0].id;
    await page.goto(`/cases/${caseId}?chat=1`);
    const panel = page.getByRole("complementary", { name: "Ask Merid" });
    await expect(panel).toBeVisible({ timeout: 30_000 });
    const box = panel.getByRole("textbox", { name: "Question" });
    await box.fill(QUESTION);
    await box.press("Enter");
    const answer = panel.locator("[data-answer]").last();
    await expect(answer).toBeVisible({ timeout: 60_000 });
    const citation = answer.locator("[data-citation]").first();
    await expect(citation).toBeVisible();
    await citation.click();

    const viewer = page.locator("[data-document-viewer]");
    await expect(viewer).toBeVisible();
    await expect(page.locator("[data-pdf-viewer]")).toBeVisible({
      timeout: 30_000,
    });
    const status = page.locator("[data-viewer-status]");
    await expect(status).toHaveText(/PDF highlight found on p\.\d+/, {
      timeout: 30_000,
    });
    const found = Number((await status.textContent())?.match(/p\.(\d+)/)?.[1]);
    await expect(page.locator("[data-highlight-box]").first()).toBeVisible();
    const boxes = await boxesInsidePage(page);
    expect(boxes.length).toBeGreaterThan(0);
    for (const b of boxes) {
      expect(b.page).toBe(String(found));
      expect(b.inside).toBe(true);
    }
    await expect(
      page.locator(`[data-page-number="${found}"] canvas`),
    ).toBeVisible();

    await page.getByRole("button", { name: "Show evidence" }).click();
    const receipt = page.locator('[data-receipt="expanded"]');
    await expect(receipt.getByText("Citation Receipt")).toBeVisible();
    await expect(receipt.getByText("Where to find it")).toBeVisible();
    await expect(receipt.getByText(`found on p.${found}`)).toBeVisible();
    await page.locator("[data-highlight-box]").first().scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${shots}/viewer-citation-highlight.png` });
  });

  test("another firm's document is unavailable, and a type correction reaches the case record", async ({
    page,
  }) => {
    const attorney = userWithRole("attorney");
    const ownDomain = attorney.email.split("@")[1];
    const rival = demoUsers().find(
      (u) =>
        u.role === "attorney" &&
        !u.email.endsWith(`@${ownDomain}`) &&
        !u.email.startsWith("new."),
    );
    expect(rival, "a second firm's attorney in the demo").toBeTruthy();
    const rivalToken = await tokenFor(page.request, rival!);
    const rivalCase = (await casesOf(page.request, rivalToken))[0].id;
    const foreignDoc = (
      await documentsOf(page.request, rivalToken, rivalCase)
    )[0].id;

    await signIn(page, attorney);
    const token = await tokenFor(page.request, attorney);
    const caseId = (await casesOf(page.request, token))[0].id;
    await page.goto(`/cases/${caseId}?sidecar=preview&doc=${foreignDoc}`);
    await expect(
      page.getByText("This document is unavailable.").first(),
    ).toBeVisible({
      timeout: 30_000,
    });
    await expect(page.locator("[data-access-state]")).toHaveAttribute(
      "data-access-state",
      "denied",
    );

    // One of the case's own PDFs: its type line sits under the viewer; correct it.
    const own = (await documentsOf(page.request, token, caseId)).find(
      (d) =>
        d.content_type === "application/pdf" &&
        d.document_type !== "surgical_report",
    )!;
    await page.goto(`/cases/${caseId}?sidecar=preview&doc=${own.id}`);
    await expect(page.locator("[data-pdf-viewer]")).toBeVisible({
      timeout: 30_000,
    });
    await page.getByRole("button", { name: "Correct type" }).click();
    const dialog = page.getByRole("dialog", { name: "Correct document type" });
    await expect(dialog).toBeVisible();
    await dialog.getByRole("button", { name: "Search all types…" }).click();
    await dialog
      .getByRole("textbox", { name: "Search types" })
      .fill("surgical");
    await dialog.getByRole("option", { name: /Surgical Report/ }).click();
    await expect(page.getByText("Reclassified")).toBeVisible();
    await expect(page.getByText(/Set to Surgical Report\./)).toBeVisible();

    const after = (await documentsOf(page.request, token, caseId)).find(
      (d) => d.id === own.id,
    )!;
    expect(after.document_type).toBe("surgical_report");
    await expect(
      page.getByText("Medical", { exact: false }).first(),
    ).toBeVisible();
    await page.screenshot({ path: `${shots}/viewer-type-corrected.png` });
  });
});
