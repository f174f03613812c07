import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { expect, test, type Locator, type Page } from "@playwright/test";
import { demoUsers, userWithRole, type DemoUser } from "./support/credentials";
import { bearer, signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

const fixtures = mkdtempSync(join(tmpdir(), "merid-submission-fixtures-"));
execFileSync("/usr/bin/python3", [
  join(__dirname, "fixtures", "make_submission_fixtures.py"),
  fixtures,
]);
const fixture = (name: string) => join(fixtures, name);
test.afterAll(() => rmSync(fixtures, { recursive: true, force: true }));

const ADDED = [
  "add/Crane Incident Report.pdf",
  "add/Hoist Subcontract Agreement.pdf",
  "add/safety-meeting-minutes.pdf",
];
const APPROVED_CAPTION = "Derrabee v. Quillfeather Excavation";
const RETURNED_CAPTION = "Unsigned retainer matter";
const RETURN_REASON = "The retainer is unsigned — send the executed copy.";

/**
 * An attorney of the demo's second firm: the other journeys work in the first firm's cases, and
 * the documents and the case this one adds must not change what they read.
 */
function secondFirmAttorney(): DemoUser {
  const domain = userWithRole("attorney").email.split("@")[1];
  const user = demoUsers().find(
    (u) =>
      u.role === "attorney" &&
      !u.email.startsWith("new.") &&
      !u.email.endsWith(`@${domain}`),
  );
  if (!user) throw new Error("the demo has no second firm with an attorney");
  return user;
}

/**
 * A newly added attorney of that firm, a client organisation: created in the run by the
 * administrator, with the password set through the account set-up link. Starts with the firm's
 * cases.
 */
const NEW_ATTORNEY: DemoUser = {
  email: `new.submitter@${secondFirmAttorney().email.split("@")[1]}`,
  password: "Submit-the-folder-2027",
  role: "attorney",
};
const newAttorney = () => NEW_ATTORNEY;

interface SiloHealth {
  checked: number;
  healthy: number;
  silos: {
    slug: string;
    ok: boolean;
    detail: string | Record<string, number> | null;
  }[];
}

const coverageDocuments = (health: SiloHealth): number => {
  const detail = health.silos.find((s) => s.slug === "coverage")?.detail;
  return typeof detail === "object" && detail ? detail.documents : -1;
};

async function api<T>(page: Page, path: string): Promise<T> {
  const response = await page.request.get(path, {
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  expect(response.status(), path).toBe(200);
  return (await response.json()) as T;
}

/** Drops files on a drop zone the way a browser does: one drop event carrying a DataTransfer. */
async function dropFiles(zone: Locator, paths: string[]) {
  const files = paths.map((p) => ({
    name: basename(p),
    bytes: [...readFileSync(p)],
  }));
  const transfer = await zone.page().evaluateHandle((list) => {
    const dt = new DataTransfer();
    for (const f of list)
      dt.items.add(
        new File([new Uint8Array(f.bytes)], f.name, {
          type: "application/pdf",
        }),
      );
    return dt;
  }, files);
  await zone.dispatchEvent("dragover", { dataTransfer: transfer });
  await zone.dispatchEvent("drop", { dataTransfer: transfer });
}

const submissionPanel = (page: Page) =>
  page.getByRole("region", { name: /^Submit a case/ });

const addPanel = (page: Page) =>
  page.getByRole("region", {
    name: "Update case intelligence from new documents",
  });

async function submitFolder(page: Page, caption: string, folder: string) {
  const panel = submissionPanel(page);
  await panel.getByRole("textbox", { name: "Case name" }).fill(caption);
  await panel.getByLabel("Case folder").setInputFiles(fixture(folder));
}

test.describe.configure({ mode: "serial" });

test.describe("Adding documents and submitting cases from the pipeline page", () => {
  let approvedCaseId = 0;
  // Documents the coverage silo held before the journeys added a subcontract.
  let coverageBefore = -1;

  test("the administrator adds a new attorney to a firm", async ({ page }) => {
    // The firm, read from its attorney's own record.
    const login = await page.request.post("/api/auth/login", {
      data: (({ email, password }) => ({ email, password }))(
        secondFirmAttorney(),
      ),
    });
    expect(login.status()).toBe(200);
    const { access_token } = (await login.json()) as { access_token: string };
    const me = await page.request.get("/api/auth/me", {
      headers: { Authorization: `Bearer ${access_token}` },
    });
    const orgId = ((await me.json()) as { org_id: number | null }).org_id;
    expect(orgId).not.toBeNull();

    await signIn(page, userWithRole("admin"));
    const created = await page.request.post("/api/auth/users", {
      headers: { Authorization: `Bearer ${await bearer(page)}` },
      data: {
        email: NEW_ATTORNEY.email,
        role: "attorney",
        send_email: false,
        full_name: "Noor Haddad",
        org_id: orgId,
      },
    });
    expect(created.ok()).toBe(true);
    const { account_setup } = (await created.json()) as {
      account_setup: { url: string };
    };
    coverageBefore = coverageDocuments(
      await api<SiloHealth>(page, "/api/admin/silos/health"),
    );
    const token = new URL(account_setup.url).searchParams.get("token");
    const setup = await page.request.post("/api/auth/password/setup", {
      data: { token, password: NEW_ATTORNEY.password },
    });
    expect(setup.ok()).toBe(true);
  });

  test("three dropped PDFs are staged, processed and become queryable", async ({
    page,
  }) => {
    test.setTimeout(120_000);
    await signIn(page, newAttorney());
    await page.goto("/pipeline");
    const panel = addPanel(page);
    const choice = panel.getByRole("combobox", { name: "Case to update" });
    await expect(choice.locator("option").nth(1)).toBeAttached({
      timeout: 30_000,
    });
    const options = await choice.locator("option").all();
    const last = options[options.length - 1];
    const caseValue = (await last.getAttribute("value"))!;
    await choice.selectOption(caseValue);
    await expect(panel).toContainText(`Updating TAR-${caseValue} · `);

    // Each staging request is held a moment so the progress can be seen.
    await page.route("**/api/pipeline/upload", async (route) => {
      await new Promise((r) => setTimeout(r, 400));
      await route.continue();
    });
    await dropFiles(
      panel.getByRole("button", { name: /Drop files here or click to browse/ }),
      ADDED.map(fixture),
    );
    const progress = panel.getByRole("progressbar", {
      name: "Staging progress",
    });
    await expect(progress).toBeVisible();
    await expect(panel.getByRole("status")).toContainText(/Staging \d of 3…/);
    await page.screenshot({ path: `${shots}/submissions-add-staging.png` });

    await expect(panel).toContainText("3 documents staged in queue", {
      timeout: 30_000,
    });
    const cards = panel.locator('article[aria-label^="Document "]');
    await expect(cards).toHaveCount(3);
    for (const card of await cards.all()) {
      await expect(card.getByTestId("trace-status")).toHaveText("complete", {
        timeout: 60_000,
      });
      await expect(card).toContainText("Queryable — chat & search available");
      await expect(card.locator('[data-stage="complete"]')).toHaveAttribute(
        "data-state",
        "done",
      );
    }
    // The review notice is the service's classification review: the minutes, of no type the
    // service knows, wait for a person; the typed documents do not.
    const notice = "Needs review — no text extracted or flagged for attention.";
    const card = (name: string) => cards.filter({ hasText: name });
    await expect(card("safety-meeting-minutes.pdf")).toContainText(notice);
    for (const name of [
      "Crane Incident Report.pdf",
      "Hoist Subcontract Agreement.pdf",
    ])
      await expect(card(name)).not.toContainText("Needs review");
    // The page scrolls inside its frame: a tall window shows the panel with its cards whole.
    await page.setViewportSize({ width: 1400, height: 1900 });
    await cards.last().scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${shots}/submissions-add-traces.png` });
  });

  test("two case folders are checked, uploaded and submitted for review", async ({
    page,
  }) => {
    test.setTimeout(90_000);
    await signIn(page, newAttorney());
    await page.goto("/pipeline");
    const panel = submissionPanel(page);
    await expect(panel).toBeVisible({ timeout: 30_000 });
    // The firm's earlier submissions are listed too: the list is the organisation's.
    const before = (
      await api<{ submissions: unknown[] }>(page, "/api/submissions")
    ).submissions.length;

    await submitFolder(page, APPROVED_CAPTION, "approved-folder");
    await expect(panel).toContainText(/3 files · \d+ KB · 1 flagged/);
    await expect(panel).toContainText(
      /Estimated processing: \$[\d.]+–\$[\d.]+/,
    );
    await expect(panel.getByRole("list", { name: "Flagged files" })).toHaveText(
      "site-walkthrough.mp4 media — stored, not analyzed",
    );
    await page.screenshot({ path: `${shots}/submissions-preview.png` });
    await panel.getByRole("button", { name: "Upload 3 files" }).click();
    await expect(panel).toContainText(
      "Submitted — awaiting review. We'll start processing once it's approved.",
      { timeout: 30_000 },
    );
    const row = (caption: string) =>
      panel.locator("tr").filter({ hasText: caption });
    await expect(row(APPROVED_CAPTION)).toContainText("Awaiting review");
    await page.screenshot({ path: `${shots}/submissions-done.png` });

    await panel.getByRole("button", { name: "Submit another case" }).click();
    await submitFolder(page, RETURNED_CAPTION, "returned-folder");
    await panel.getByRole("button", { name: "Upload 1 files" }).click();
    await expect(panel).toContainText("Submitted — awaiting review.", {
      timeout: 30_000,
    });
    await expect(row(RETURNED_CAPTION)).toContainText("Awaiting review");
    await expect(
      panel.getByRole("heading", { name: /Submit a case/ }),
    ).toContainText(`${before + 2} previous`);
  });

  test("the administrator approves one as a new case and returns the other", async ({
    page,
  }) => {
    test.setTimeout(90_000);
    await signIn(page, userWithRole("admin"));
    await page.goto("/admin");
    const row = (caption: string) =>
      page.locator("tr").filter({ hasText: caption });
    await expect(row(APPROVED_CAPTION)).toBeVisible({ timeout: 30_000 });
    await expect(row(APPROVED_CAPTION)).toContainText("1 flagged file");
    await expect(row(APPROVED_CAPTION)).toContainText("3/3");
    await page.screenshot({ path: `${shots}/submissions-admin-queue.png` });

    await row(APPROVED_CAPTION)
      .getByRole("button", { name: "Approve" })
      .click();
    await row(APPROVED_CAPTION)
      .getByRole("combobox")
      .selectOption({ label: `New case — ${APPROVED_CAPTION}` });
    await row(APPROVED_CAPTION)
      .getByRole("button", { name: "Confirm approve" })
      .click();
    const approved = page.getByText(
      /^Approved — \d+ file\(s\) on new case TAR-\d+; processing run (started|already running)\.$/,
    );
    await expect(approved).toBeVisible({ timeout: 30_000 });
    approvedCaseId = Number(
      /TAR-(\d+)/.exec((await approved.textContent()) ?? "")![1],
    );
    expect(approvedCaseId).toBeGreaterThan(0);
    await expect(row(APPROVED_CAPTION)).toContainText(
      `APPROVED → TAR-${approvedCaseId}`,
    );

    await row(RETURNED_CAPTION).getByRole("button", { name: "Reject" }).click();
    await row(RETURNED_CAPTION)
      .getByRole("textbox", { name: "Reject reason" })
      .fill(RETURN_REASON);
    await row(RETURNED_CAPTION)
      .getByRole("button", { name: "Confirm reject" })
      .click();
    await expect(
      page.getByText(
        "Rejected — the reason is visible to the client on their submission.",
      ),
    ).toBeVisible();
    await expect(row(RETURNED_CAPTION)).toContainText("REJECTED");
    await expect(row(RETURNED_CAPTION)).toContainText(RETURN_REASON);
    await page.screenshot({ path: `${shots}/submissions-admin-decided.png` });
  });

  test("the attorney finds the approved case processed and citable, and the returned one with its reason", async ({
    page,
  }) => {
    test.setTimeout(120_000);
    expect(approvedCaseId, "the administrator approved a case").toBeGreaterThan(
      0,
    );
    await signIn(page, newAttorney());

    await page.goto("/pipeline");
    const returned = submissionPanel(page)
      .locator("tr")
      .filter({ hasText: RETURNED_CAPTION });
    await expect(returned).toContainText(`Returned — ${RETURN_REASON}`, {
      timeout: 30_000,
    });
    await expect(
      submissionPanel(page).locator("tr").filter({ hasText: APPROVED_CAPTION }),
    ).toContainText("Approved — processing");

    // The new case has no date of loss yet: it sits in the portfolio's last group, which the
    // search opens.
    await page.goto("/cases");
    await page
      .getByRole("searchbox", { name: "Search cases" })
      .fill("Quillfeather");
    await expect(page.getByText(APPROVED_CAPTION).first()).toBeVisible({
      timeout: 30_000,
    });
    await page.screenshot({ path: `${shots}/submissions-portfolio.png` });

    // Both PDFs of the folder are read and indexed; the clip is stored, not read.
    const { documents } = await api<{
      documents: { id: number; filename: string }[];
    }>(page, `/api/cases/${approvedCaseId}`);
    const report = documents.find(
      (d) => d.filename === "trench-collapse-report.pdf",
    );
    expect(report, "the report is on the new case").toBeTruthy();
    for (const name of [
      "trench-collapse-report.pdf",
      "shoring-inspection.pdf",
    ]) {
      const doc = documents.find((d) => d.filename === name)!;
      await expect
        .poll(
          async () =>
            (
              await api<{ indexing: { status: string } }>(
                page,
                `/api/pipeline/trace/${doc.id}`,
              )
            ).indexing.status,
          { timeout: 60_000, message: `${name} becomes queryable` },
        )
        .toBe("queryable");
    }

    await page.goto(`/cases/${approvedCaseId}?chat=1`);
    const chat = page.getByRole("complementary", { name: "Ask Merid" });
    await expect(chat).toBeVisible({ timeout: 30_000 });
    const box = chat.getByRole("textbox", { name: "Question" });
    await box.fill(
      "What did excavation foreman Idris Pallanquin report about the north wall of the utility trench?",
    );
    await box.press("Enter");
    const answer = chat.locator("[data-answer]").last();
    await expect(answer).toBeVisible({ timeout: 60_000 });
    await expect(
      answer
        .locator("[data-citation]")
        .filter({ hasText: new RegExp(`^#${report!.id}\\b`) })
        .first(),
    ).toBeVisible();
    await page.screenshot({ path: `${shots}/submissions-approved-chat.png` });
  });

  test("silo health lists every active silo with what the probe counted", async ({
    page,
  }) => {
    await signIn(page, userWithRole("admin"));
    await page.goto("/admin");
    const section = page.getByRole("region", { name: /^Silo health/ });
    const health = await api<SiloHealth>(page, "/api/admin/silos/health");
    expect(health.checked).toBeGreaterThan(0);
    expect(health.silos).toHaveLength(health.checked);
    await expect(section).toContainText(
      `${health.healthy}/${health.checked} healthy`,
      { timeout: 30_000 },
    );
    const rows = section.locator("tbody tr");
    await expect(rows).toHaveCount(health.checked);
    for (const silo of health.silos)
      await expect(rows.filter({ hasText: silo.slug })).toContainText(
        silo.ok ? "OK" : "FAIL",
      );
    // The counts are what is on file, which the demo's own reading and the subcontract added
    // on the pipeline page have raised since the run began. The page shows what a probe taken
    // with it counts (retried while the demo's reading still moves the numbers).
    expect(coverageBefore).toBeGreaterThanOrEqual(0);
    expect(coverageDocuments(health)).toBeGreaterThan(coverageBefore);
    const refresh = section.getByRole("button", { name: "Refresh" });
    await expect(async () => {
      await refresh.click();
      await expect(refresh).toBeEnabled();
      const probe = await api<SiloHealth>(page, "/api/admin/silos/health");
      await expect(rows.filter({ hasText: "coverage" })).toContainText(
        `documents ${coverageDocuments(probe)} · passages `,
        { timeout: 2_000 },
      );
    }).toPass({ timeout: 30_000 });
    await section.scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${shots}/submissions-silo-health.png` });
  });
});
