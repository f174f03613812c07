import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installAuthFetch } from "@/core/session/authFetch";
import { saveSession } from "@/core/session/sessionStore";
import { signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { AddDocumentsPanel } from "./AddDocumentsPanel";

beforeAll(() => {
  server.listen({ onUnhandledRequest: "error" });
  installAuthFetch();
});
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

type Sent =
  | { kind: "upload"; name: string; mode: string | null; caseId: string | null }
  | { kind: "process-staged"; caseId: string | null };

type Answer = { status: number; body: object };

/** A service that answers the uploads in turn and records every write, in order. */
function service(answers: Answer[]) {
  const sent: Sent[] = [];
  let next = 0;
  server.use(
    ...signedInBackend(),
    http.get("*/api/cases", () =>
      HttpResponse.json([
        { id: 7, case_caption: "RUIZ v. NORTHGATE BUILDERS LLC" },
        { id: 9, claimant_name: "Ana Ruiz" },
      ]),
    ),
    http.post("*/api/pipeline/upload", async ({ request }) => {
      const form = await request.formData();
      // The test runtime drops multipart file names: each test file carries its name as content.
      const file = form.get("file") as File;
      sent.push({
        kind: "upload",
        name: await file.text(),
        mode: (form.get("mode") as string | null) ?? null,
        caseId: form.get("case_id") as string | null,
      });
      const answer = answers[next++] ?? { status: 500, body: { detail: "unexpected upload" } };
      return HttpResponse.json(answer.body, { status: answer.status });
    }),
    http.post("*/api/pipeline/queue/process-staged", ({ request }) => {
      sent.push({
        kind: "process-staged",
        caseId: new URL(request.url).searchParams.get("case_id"),
      });
      return HttpResponse.json({ processed: 2, failed: 0 });
    }),
    http.get("*/api/pipeline/trace/:id", ({ params }) =>
      HttpResponse.json({ status: "queued", stage: "queued", filename: `doc-${params.id}.pdf` }),
    ),
  );
  return sent;
}

function renderPanel() {
  const setActiveTab = vi.fn();
  const view = renderWithQuery(
    <MemoryRouter>
      <AddDocumentsPanel setActiveTab={setActiveTab} />
    </MemoryRouter>,
  );
  return { ...view, setActiveTab };
}

const pdf = (name: string) => new File([name], name, { type: "application/pdf" });

async function chooseCase(id: string) {
  const select = screen.getByLabelText("Case to update");
  await screen.findByRole("option", { name: /^TAR-7 · / });
  await userEvent.selectOptions(select, id);
}

const zone = () => screen.getByRole("button", { name: /Drop files here|Select a case first/ });

describe("AddDocumentsPanel", () => {
  it("stages dropped files one after another, then runs one process-staged for the case", async () => {
    const sent = service([
      { status: 200, body: { status: "staged", document_id: 31, filename: "a.pdf" } },
      {
        status: 200,
        body: { status: "skipped", filename: "b.pdf", detail: "Same bytes as #12 — skipped" },
      },
    ]);
    const { setActiveTab } = renderPanel();
    await chooseCase("7");
    expect(screen.getByText("Updating TAR-7 · Ruiz v. Northgate Builders LLC")).toBeVisible();

    fireEvent.drop(zone(), { dataTransfer: { files: [pdf("a.pdf"), pdf("b.pdf")], items: [] } });

    expect(
      await screen.findByText("1 document staged in queue · 1 skipped (duplicates)"),
    ).toBeVisible();
    await waitFor(() => expect(sent).toHaveLength(3));
    expect(sent).toEqual([
      { kind: "upload", name: "a.pdf", mode: "stage", caseId: "7" },
      { kind: "upload", name: "b.pdf", mode: "stage", caseId: "7" },
      { kind: "process-staged", caseId: "7" },
    ]);
    const results = screen.getByTestId("add-documents-results");
    expect(
      within(results).getByText("a.pdf — Staged — waiting in queue for processing"),
    ).toHaveClass("text-granted");
    expect(within(results).getByText("b.pdf — Same bytes as #12 — skipped")).toHaveClass(
      "text-partial",
    );
    // Only the answer with a document id gets a trace card.
    expect(await screen.findAllByRole("article")).toHaveLength(1);
    await userEvent.click(screen.getByRole("button", { name: "Go to Workbench" }));
    expect(setActiveTab).toHaveBeenCalledWith("workbench");
  });

  it("shows which file is being staged, with its bar", async () => {
    service([
      { status: 200, body: { status: "staged", document_id: 31 } },
      { status: 200, body: { status: "staged", document_id: 32 } },
    ]);
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    server.use(
      http.post("*/api/pipeline/upload", async () => {
        await held;
        return HttpResponse.json({ status: "staged", document_id: 31 });
      }),
    );
    renderPanel();
    await chooseCase("7");
    fireEvent.drop(zone(), { dataTransfer: { files: [pdf("a.pdf"), pdf("b.pdf")], items: [] } });
    expect(await screen.findByText(/Staging 1 of 2…/)).toBeVisible();
    expect(screen.getByRole("progressbar", { name: "Staging progress" })).toHaveAttribute(
      "aria-valuenow",
      "1",
    );
    release();
    expect(await screen.findByText("2 documents staged in queue")).toBeVisible();
  });

  it("sends a single file as a plain upload, without a mode and without process-staged", async () => {
    const sent = service([
      {
        status: 200,
        body: {
          status: "complete",
          document_id: 40,
          filename: "EBT.pdf",
          extraction_scheduled: true,
          queue_position: 3,
        },
      },
    ]);
    renderPanel();
    await chooseCase("9");
    await userEvent.upload(screen.getByTestId("add-documents-picker"), pdf("EBT.pdf"));
    expect(await screen.findByText("Document accepted")).toBeVisible();
    expect(
      screen.getByText("EBT.pdf — Processed · intelligence refresh scheduled (position #3)"),
    ).toBeVisible();
    expect(screen.getByRole("link", { name: "Open in case" })).toHaveAttribute("href", "/cases/9");
    expect(sent).toEqual([{ kind: "upload", name: "EBT.pdf", mode: null, caseId: "9" }]);
  });

  it("stops at the first failing upload and shows its raw message alone", async () => {
    const sent = service([
      { status: 200, body: { status: "staged", document_id: 31 } },
      { status: 413, body: { detail: "File exceeds the 100 MiB limit" } },
      { status: 200, body: { status: "staged", document_id: 33 } },
    ]);
    renderPanel();
    await chooseCase("7");
    fireEvent.drop(zone(), {
      dataTransfer: { files: [pdf("a.pdf"), pdf("huge.pdf"), pdf("c.pdf")], items: [] },
    });
    expect(await screen.findByRole("alert")).toHaveTextContent("File exceeds the 100 MiB limit");
    expect(sent.map((s) => (s.kind === "upload" ? s.name : s.kind))).toEqual(["a.pdf", "huge.pdf"]);
    expect(screen.queryByTestId("add-documents-results")).not.toBeInTheDocument();
    expect(screen.queryByText(/Staging \d of \d/)).not.toBeInTheDocument();
  });

  it.each([
    ["a drop without a chosen case", [pdf("a.pdf")], false, "Select a case first"],
    [
      "a drop holding no documents",
      [new File(["x"], ".DS_Store")],
      true,
      "No document files were found. Drop files or a Finder folder containing documents.",
    ],
  ])("refuses %s", async (_name, files, withCase, message) => {
    const sent = service([]);
    renderPanel();
    if (withCase) await chooseCase("7");
    else {
      expect(zone()).toHaveTextContent("Choose the case above before adding documents.");
    }
    fireEvent.drop(zone(), { dataTransfer: { files, items: [] } });
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(sent).toEqual([]);
  });
});
