import { expect, test, type Page } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { bearer, signIn } from "./support/session";

interface CaseDocument {
  id: number;
  filename: string;
  document_date: string | null;
}

async function getJson<T>(page: Page, path: string): Promise<T> {
  const response = await page.request.get(path, {
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  expect(response.ok(), `GET ${path} → ${response.status()}`).toBe(true);
  return (await response.json()) as T;
}

test("the Documents tab finds a document and a new date for it sticks", async ({
  page,
}) => {
  await signIn(page, userWithRole("attorney"));
  const { cases } = await getJson<{
    cases: { id: number; doc_count: number }[];
  }>(page, "/api/cases?limit=500");
  const withDocs = cases.find((c) => c.doc_count > 1);
  if (!withDocs) throw new Error("no demo case with documents");
  const { documents } = await getJson<{ documents: CaseDocument[] }>(
    page,
    `/api/cases/${withDocs.id}`,
  );
  const target = documents[0];
  const newDate =
    target.document_date === "2021-06-15" ? "2020-02-29" : "2021-06-15";
  const shown = `${newDate.slice(5, 7)}/${newDate.slice(8, 10)}/${newDate.slice(0, 4)}`;

  await page.goto(`/cases/${withDocs.id}?tab=Documents&docs_view=timeline`);
  await expect(
    page.getByRole("button", { name: "Documents", pressed: true }),
  ).toBeVisible();
  await page
    .getByPlaceholder("Search documents by name, type, or ID…")
    .fill(target.filename);
  await expect(page.getByText(/^\d+ of \d+$/)).toBeVisible();
  const row = page.locator(`li[data-document-row="${target.id}"]`);
  await expect(row).toBeVisible();

  await row.getByRole("button", { name: "Set document date" }).click();
  const dialog = row.getByRole("dialog", { name: "Correct document date" });
  await dialog.getByLabel("Document date").fill(newDate);
  await dialog.getByRole("button", { name: "Save date" }).click();
  await expect(dialog).toBeHidden();
  await expect(
    page.locator(`li[data-document-row="${target.id}"]`).getByText(shown),
  ).toBeVisible();

  // The service kept it: the table after a reload shows the new date.
  await page.goto(
    `/cases/${withDocs.id}?tab=Documents&docs_view=list&docs_query=${encodeURIComponent(target.filename)}`,
  );
  const tableRow = page.getByRole("row").filter({
    has: page.getByRole("button", { name: `Preview ${target.filename}` }),
  });
  await expect(tableRow).toContainText(newDate);
});
