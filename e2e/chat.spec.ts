import { mkdirSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

const QUESTION = "What happened on the day of the accident?";
const STAGES = [
  "Assembling context…",
  "Querying model…",
  "Streaming…",
  "Thinking…",
];

/** Records, from page load on, the stage labels and streamed text the page showed. */
async function recordProgress(page: Page) {
  await page.addInitScript((stages: string[]) => {
    const seen = { stages: [] as string[], streamed: false };
    (window as unknown as { __chatSeen: typeof seen }).__chatSeen = seen;
    new MutationObserver(() => {
      const text = document.body?.innerText ?? "";
      for (const stage of stages) {
        if (text.includes(stage) && !seen.stages.includes(stage))
          seen.stages.push(stage);
      }
      const live = document.querySelector('[aria-live="polite"]');
      if (live && (live.textContent ?? "").trim() !== "") seen.streamed = true;
    }).observe(document, {
      subtree: true,
      childList: true,
      characterData: true,
    });
  }, STAGES);
}

const progress = (page: Page) =>
  page.evaluate(
    () =>
      (
        window as unknown as {
          __chatSeen: { stages: string[]; streamed: boolean };
        }
      ).__chatSeen,
  );

/** Slows the answer's body to a trickle so it visibly streams and can be stopped midway. */
async function throttle(page: Page, bytesPerSecond: number) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false,
    latency: 0,
    downloadThroughput: bytesPerSecond,
    uploadThroughput: -1,
  });
  return () =>
    cdp.send("Network.emulateNetworkConditions", {
      offline: false,
      latency: 0,
      downloadThroughput: -1,
      uploadThroughput: -1,
    });
}

/** The first case of the signed-in user's list, read with the page's own bearer token. */
async function firstCaseId(page: Page): Promise<number> {
  const token = await page.evaluate(() => {
    const raw = localStorage.getItem("tarsel_session");
    return raw
      ? (JSON.parse(raw) as { access_token: string }).access_token
      : "";
  });
  const response = await page.request.get("/api/cases?limit=500", {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(response.ok()).toBe(true);
  const body = (await response.json()) as
    { id: number }[] | { cases: { id: number }[] };
  const rows = Array.isArray(body) ? body : body.cases;
  return rows[0].id;
}

async function ask(page: Page, question: string) {
  const box = page.getByRole("textbox", { name: "Question" });
  await box.fill(question);
  await box.press("Enter");
}

test.describe("Ask Merid on the full page", () => {
  test.beforeEach(async ({ page }) => {
    await recordProgress(page);
    await signIn(page, userWithRole("attorney"));
  });

  test("streams a cited answer, lists its sources and keeps the conversation in the address", async ({
    page,
  }) => {
    await page.goto("/chat");
    await expect(
      page.getByText("Open a case or ask across the portfolio"),
    ).toBeVisible();
    const restore = await throttle(page, 4_000);
    await ask(page, QUESTION);
    const answer = page.locator("[data-answer]").last();
    await expect(answer).toBeVisible({ timeout: 60_000 });
    await restore();
    const seen = await progress(page);
    expect(
      seen.stages.length,
      `stage labels seen: ${seen.stages.join(", ")}`,
    ).toBeGreaterThan(0);
    expect(seen.streamed).toBe(true);

    await expect(page).toHaveURL(/\/chat\/[^/]+$/);
    const address = page.url();
    const citations = answer.locator("[data-citation]");
    expect(await citations.count()).toBeGreaterThan(0);

    const index = page
      .getByRole("region", { name: "Source Index" })
      .or(page.locator('section[aria-label="Source Index"]'));
    const header = index.getByRole("button", { name: /^Source Index · \d+/ });
    await expect(header).toBeVisible();
    await expect(header).toHaveText(/located/);
    await header.click();
    await expect(index.locator("li li").first()).toBeVisible();
    await page.screenshot({
      path: `${shots}/chat-answer-source-index.png`,
      fullPage: true,
    });

    await ask(page, "Who was the employer?");
    await expect(page.locator("[data-answer]")).toHaveCount(2, {
      timeout: 60_000,
    });
    expect(page.url()).toBe(address);

    await page.reload();
    await expect(page.locator("[data-answer]")).toHaveCount(2, {
      timeout: 30_000,
    });
    await page.getByRole("button", { name: "New chat" }).click();
    await expect(page).toHaveURL(/\/chat$/);
  });

  test("a citation opens the document viewer dialog with the cited passage highlighted", async ({
    page,
  }) => {
    await page.goto("/chat");
    await ask(page, QUESTION);
    const answer = page.locator("[data-answer]").last();
    await expect(answer).toBeVisible({ timeout: 60_000 });
    const citations = answer.locator("[data-citation]");
    await expect(citations.first()).toBeVisible();
    const count = Math.min(await citations.count(), 8);
    const dialog = page.getByRole("dialog");
    const status = dialog.locator("[data-viewer-status]");
    // A short or all-capitals quote may be refused a highlight by the viewer's quality check and
    // shown with its receipt only; the first cited passage drawn highlighted is looked for.
    for (let i = 0; i < count; i += 1) {
      const pages = page.context().pages().length;
      await citations.nth(i).click();
      await expect(
        dialog.locator('[data-document-viewer="modal"]'),
      ).toBeVisible();
      expect(page.context().pages().length).toBe(pages);
      await expect(page).toHaveURL(/\/chat/);
      const text = dialog.locator('[data-preview="text"]');
      await expect(status.or(text)).toBeVisible({ timeout: 30_000 });
      if (await status.isVisible()) {
        await expect(status).toHaveText(
          /PDF highlight found on p\.\d+|Highlight skipped|receipt available at p\.\d+/,
          { timeout: 30_000 },
        );
        if (/PDF highlight found/.test((await status.textContent()) ?? "")) {
          await expect(
            dialog.locator("[data-highlight-box]").first(),
          ).toBeVisible();
          await page.screenshot({ path: `${shots}/chat-citation-viewer.png` });
          await dialog.getByRole("button", { name: "Close viewer" }).click();
          await expect(dialog).toHaveCount(0);
          return;
        }
      }
      await dialog.getByRole("button", { name: "Close viewer" }).click();
      await expect(dialog).toHaveCount(0);
    }
    throw new Error(
      `none of the first ${count} cited passages was highlighted`,
    );
  });

  test("stopping mid-answer keeps the partial text or reports the cancellation", async ({
    page,
  }) => {
    await page.goto("/chat");
    await expect(page.getByRole("textbox", { name: "Question" })).toBeVisible();
    await throttle(page, 600);
    await ask(page, QUESTION);
    await page.waitForFunction(
      () => {
        const live = document.querySelector('[aria-live="polite"]');
        return live && (live.textContent ?? "").trim().length > 0;
      },
      undefined,
      { timeout: 60_000 },
    );
    await page.getByRole("button", { name: "Stop" }).click();
    await expect(page.getByRole("button", { name: "Send" })).toBeVisible();
    await expect(page.locator("[data-answer]")).toHaveCount(1);
    await expect(page.locator("[data-answer]").first()).not.toContainText(
      "[Answer interrupted",
    );
  });
});

test.describe("Ask Merid in a case", () => {
  test("answers in the sidecar, promotes once, replays the second promotion and stops with a marker", async ({
    page,
  }) => {
    await recordProgress(page);
    await signIn(page, userWithRole("attorney"));
    await page.goto("/cases");
    const caseId = await firstCaseId(page);
    await page.goto(`/cases/${caseId}?chat=1`);
    const placeholder = page.locator('[data-slot="chat-sidebar"]');
    const panel = page.getByRole("complementary", { name: "Ask Merid" });
    await expect(placeholder.or(panel)).toBeVisible({ timeout: 30_000 });
    test.skip(
      await placeholder.isVisible(),
      "the case page does not mount ChatSidebar in its Ask Merid slot yet",
    );

    await ask(page, QUESTION);
    const answer = panel.locator("[data-answer]").last();
    await expect(answer).toBeVisible({ timeout: 60_000 });
    expect(await answer.locator("[data-citation]").count()).toBeGreaterThan(0);
    expect((await progress(page)).stages.length).toBeGreaterThan(0);

    await answer.getByText("Promote to case file").click();
    await answer.getByRole("button", { name: "Promote", exact: true }).click();
    await expect(
      answer.getByText("Promoted to Case Notes with its provenance record."),
    ).toBeVisible();
    await page.screenshot({
      path: `${shots}/chat-sidecar-promoted.png`,
      fullPage: true,
    });

    // Leaving the case thread and coming back draws the answer afresh; promoting it again is a replay.
    await panel
      .getByRole("button", { name: "Scope for the next question" })
      .click();
    await panel.getByRole("radio", { name: "Across the portfolio" }).click();
    await panel.getByRole("radio", { name: "This case" }).click();
    const restored = panel.locator("[data-answer]").last();
    await restored.getByText("Promote to case file").click();
    await restored
      .getByRole("button", { name: "Promote", exact: true })
      .click();
    await expect(
      restored.getByText(
        "Already promoted — Case Notes holds the existing record.",
      ),
    ).toBeVisible();

    await throttle(page, 600);
    await ask(page, "Who was the employer?");
    await page.waitForFunction(
      () => {
        const live = document.querySelector('[aria-live="polite"]');
        return live && (live.textContent ?? "").trim().length > 0;
      },
      undefined,
      { timeout: 60_000 },
    );
    await panel.getByRole("button", { name: "Stop" }).click();
    await expect(
      panel.getByText("[Answer interrupted — stopped before completion.]", {
        exact: false,
      }),
    ).toBeVisible();
  });
});
