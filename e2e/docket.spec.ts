import { mkdirSync } from "node:fs";
import { expect, test, type Page } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { bearer, signIn } from "./support/session";

const shots = process.env.MERID_SHOTS ?? "/tmp/shots";
mkdirSync(shots, { recursive: true });

interface Entry {
  id: number;
  document_name: string | null;
  can_acquire: boolean;
  requires_unicourt_order: boolean;
  linked_document_id: number | null;
}
interface Candidate {
  docket_entry_id: number;
  document_id: number;
  docket_title: string | null;
}

/** A case in suit whose docket offers two reconcile candidates, a download row and an order row. */
async function docketCase(page: Page) {
  const auth = { headers: { Authorization: `Bearer ${await bearer(page)}` } };
  const list = (await (
    await page.request.get("/api/cases?limit=500", auth)
  ).json()) as {
    cases: Array<{
      id: number;
      nyscef_index_number: string | null;
      case_status: string;
    }>;
  };
  // A matter still being litigated, not one already resolved.
  const open = ["active", "in_suit", "trial_ready"];
  for (const c of list.cases) {
    if (!c.nyscef_index_number || !open.includes(c.case_status)) continue;
    const docket = (await (
      await page.request.get(`/api/cases/${c.id}/docket`, auth)
    ).json()) as {
      entries: Entry[];
    };
    const { candidates } = (await (
      await page.request.get(`/api/cases/${c.id}/docket/reconcile`, auth)
    ).json()) as { candidates: Candidate[] };
    const matched = new Set(candidates.map((k) => k.docket_entry_id));
    const free = docket.entries.filter(
      (e) => e.can_acquire && !e.linked_document_id && !matched.has(e.id),
    );
    const download = free.find((e) => !e.requires_unicourt_order);
    const order = free.find((e) => e.requires_unicourt_order);
    if (candidates.length >= 2 && download && order)
      return {
        id: c.id,
        index: c.nyscef_index_number,
        candidates,
        download,
        order,
      };
  }
  throw new Error(
    "the seed holds no case with candidates, a download row and an order row",
  );
}

test("an attorney syncs a docket, reconciles its links, acquires two documents and asks about one", async ({
  page,
}) => {
  test.setTimeout(120_000);
  await signIn(page, userWithRole("attorney"));
  const c = await docketCase(page);
  await page.goto(`/cases/${c.id}?tab=Docket`);
  await expect(
    page.getByRole("heading", { name: "Court Docket" }),
  ).toBeVisible();
  await expect(page.getByText(c.index).first()).toBeVisible();

  // Refresh: the service queues the sync, and the rows come back current. (A local sync can end
  // before the first status read, so the box's running state is not always there to see.)
  await expect(page.getByText("Docket metadata is current")).toBeVisible();
  const refreshed = page.waitForResponse(
    (r) =>
      r.request().method() === "POST" && r.url().endsWith("/docket/refresh"),
  );
  await page.getByRole("button", { name: "Refresh metadata" }).click();
  const refresh = await refreshed;
  expect(refresh.status()).toBe(202);
  expect(
    ((await refresh.json()) as { refresh: { status: string } }).refresh.status,
  ).toMatch(/queued|refreshing/);
  await page.screenshot({ path: `${shots}/docket-tab.png`, fullPage: true });
  await expect(page.getByText("Docket metadata is current")).toBeVisible({
    timeout: 30_000,
  });
  await expect(
    page.getByText(c.download.document_name ?? "", { exact: true }),
  ).toBeVisible();
  await page.screenshot({ path: `${shots}/docket-synced.png`, fullPage: true });

  // Reconcile: link the first candidate, decline the second, then undo the link.
  const [keep, wrong] = c.candidates;
  await page
    .getByRole("button", {
      name: /candidate match(es)? — review|Check verified links/,
    })
    .click();
  await expect(
    page.getByText("Verified documents already in this case"),
  ).toBeVisible();
  await page.screenshot({
    path: `${shots}/docket-reconcile.png`,
    fullPage: true,
  });
  const rowOf = (k: Candidate) =>
    page
      .locator("li")
      .filter({ has: page.getByText(k.docket_title ?? "", { exact: true }) })
      .filter({
        has: page.getByRole("button", { name: /^(Link|Unlink|Decline)$/ }),
      })
      .last();
  await rowOf(keep).getByRole("button", { name: "Link", exact: true }).click();
  // A linked candidate leaves the list; its docket row now names the case document.
  await expect(rowOf(keep)).toHaveCount(0);
  const docketRow = (title: string | null) =>
    page
      .locator("li")
      .filter({ has: page.getByText(title ?? "", { exact: true }) })
      .last();
  await expect(
    docketRow(keep.docket_title).getByText("Matched to existing case file"),
  ).toBeVisible();
  await rowOf(wrong).getByRole("button", { name: "Decline" }).click();
  await expect(rowOf(wrong)).toHaveCount(0);
  // The panel offers no unlink for a row linked this visit once it has left the list; the
  // service's unlink is called as the panel would, and the docket row is free again on re-read.
  const auth = { headers: { Authorization: `Bearer ${await bearer(page)}` } };
  const unlink = await page.request.post(
    `/api/cases/${c.id}/docket/${keep.docket_entry_id}/unlink`,
    auth,
  );
  expect(unlink.ok()).toBe(true);
  await page.reload();
  await expect(
    docketRow(keep.docket_title).getByRole("button", { name: "Acquire" }),
  ).toBeVisible();
  await expect(
    docketRow(keep.docket_title).getByText("Matched to existing case file"),
  ).toHaveCount(0);
  // Checking again offers the unlinked row once more, and never the declined match.
  await page
    .getByRole("button", {
      name: /candidate match(es)? — review|Check verified links/,
    })
    .click();
  await expect(rowOf(keep)).toBeVisible();
  await expect(rowOf(wrong)).toHaveCount(0);

  // Acquire a download row and a court-order row.
  const rowNamed = (name: string | null) =>
    page
      .locator("li")
      .filter({ has: page.getByText(name ?? "", { exact: true }) })
      .last();
  await rowNamed(c.download.document_name)
    .getByRole("button", { name: "Acquire" })
    .click();
  await page.getByRole("button", { name: "Acquire document" }).click();
  await expect(page.getByText("Downloading docket document")).toBeVisible();
  await expect(page.getByText("Docket document acquired")).toBeVisible({
    timeout: 30_000,
  });
  await page.getByRole("button", { name: "Dismiss", exact: true }).click();
  await rowNamed(c.order.document_name)
    .getByRole("button", { name: "Request" })
    .click();
  await expect(page.getByText(/^Request .+ document\?$/)).toBeVisible();
  await page.getByRole("button", { name: "Request document" }).click();
  await expect(page.getByText(/^Fetching document from /)).toBeVisible();

  // Leave the tab while the court retrieval runs, and come back to both rows acquired.
  await page
    .getByRole("tab", { name: "Overview" })
    .or(page.getByRole("button", { name: "Overview" }))
    .first()
    .click();
  // The court retrieval goes on without the tab (the local feed releases an order after 20 s).
  await expect
    .poll(
      async () => {
        const now = (await (
          await page.request.get(`/api/cases/${c.id}/docket`, auth)
        ).json()) as { entries: Array<Entry & { acquisition_status: string }> };
        return now.entries.find((e) => e.id === c.order.id)?.acquisition_status;
      },
      { timeout: 60_000, intervals: [2_000] },
    )
    .toBe("acquired");
  await page
    .getByRole("tab", { name: "Docket" })
    .or(page.getByRole("button", { name: "Docket" }))
    .first()
    .click();
  for (const e of [c.download, c.order]) {
    const row = rowNamed(e.document_name);
    await expect(row.getByText(/^Acquired from /)).toBeVisible({
      timeout: 45_000,
    });
    await expect(row.getByRole("button", { name: "Open doc" })).toBeVisible();
  }
  await page.screenshot({
    path: `${shots}/docket-acquired.png`,
    fullPage: true,
  });
  await rowNamed(c.order.document_name)
    .getByRole("button", { name: "Open doc" })
    .click();
  await expect(
    page.getByText(/NYSCEF Doc \d+ - PRELIMINARY CONFERENCE ORDER/).first(),
  ).toBeVisible({
    timeout: 20_000,
  });
  await page.screenshot({ path: `${shots}/docket-viewer.png`, fullPage: true });
  // The acquired document reads as text: the court's order, from the stored PDF.
  const docket = (await (
    await page.request.get(`/api/cases/${c.id}/docket`, auth)
  ).json()) as { entries: Entry[] };
  const ordered = docket.entries.find(
    (e) => e.id === c.order.id,
  )?.linked_document_id;
  expect(ordered).toBeTruthy();
  const text = await page.request.get(
    `/api/chat/document/${ordered}/text`,
    auth,
  );
  expect(text.ok()).toBe(true);
  expect(await text.text()).toContain("it is ORDERED");

  // The assistant answers about the acquired order and cites it.
  await page.goto(`/cases/${c.id}?tab=Docket&chat=1`);
  const chat = page.getByRole("complementary", { name: "Ask Merid" });
  const box = chat.getByRole("textbox", { name: "Question" });
  await box.fill("What did the preliminary conference order direct?");
  await box.press("Enter");
  const answer = chat.locator("[data-answer]").last();
  await expect(answer).toBeVisible({ timeout: 60_000 });
  await expect(answer.locator("[data-citation]").first()).toBeVisible();
  const cited = answer
    .locator(`[data-citation]`, { hasText: `#${ordered}` })
    .first();
  await expect(cited).toBeVisible();
  // The acquired order is read as the order it is, not as the papers it directs.
  await expect(cited).toHaveAttribute("title", /preliminary conference order/);
  await page.screenshot({ path: `${shots}/docket-chat.png`, fullPage: true });
});
