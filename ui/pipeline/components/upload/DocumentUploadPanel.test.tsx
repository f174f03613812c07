import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { DocumentUploadPanel } from "./DocumentUploadPanel";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

type Answer = { status: number; body: Record<string, unknown> };

/** A service that answers uploads in turn and traces every document as queryable. */
function service(answers: Answer[], role = "attorney") {
  const sent: Record<string, string>[] = [];
  server.use(
    ...signedInBackend(meRecord({ role })),
    http.post("*/api/pipeline/upload", async ({ request }) => {
      const form = await request.formData();
      const fields: Record<string, string> = {};
      form.forEach((value, key) => {
        if (typeof value === "string") fields[key] = value;
      });
      sent.push(fields);
      const answer = answers.shift() ?? { status: 500, body: {} };
      return HttpResponse.json(answer.body, { status: answer.status });
    }),
    http.get("*/api/pipeline/trace/:id", ({ params }) =>
      HttpResponse.json({
        document_id: Number(params.id),
        status: "complete",
        document_type: "medical_record",
        indexing: { status: "queryable", chunk_count: 3 },
        review_state: { text_extracted: true },
      }),
    ),
  );
  return sent;
}

const pdf = (name: string, bytes = "%PDF-1.7") =>
  new File([bytes], name, { type: "application/pdf" });

function renderPanel(onUploaded = vi.fn(), onViewExisting = vi.fn()) {
  renderWithQuery(
    <DocumentUploadPanel caseId={12} onUploaded={onUploaded} onViewExisting={onViewExisting} />,
  );
  return { onUploaded, onViewExisting };
}

async function pick(...files: File[]) {
  const input = await screen.findByTestId("upload-picker");
  await userEvent.upload(input, files);
}

describe("DocumentUploadPanel", () => {
  it("uploads a batch one file at a time, skipping an empty file, and reports each outcome", async () => {
    const sent = service([
      { status: 200, body: { status: "processing", document_id: 41 } },
      { status: 200, body: { status: "processing", document_id: 42 } },
    ]);
    const { onUploaded } = renderPanel();
    await pick(pdf("a.pdf"), new File([], "empty.pdf", { type: "application/pdf" }), pdf("b.pdf"));
    const summary = await screen.findByRole("status", {}, { timeout: 8000 });
    await waitFor(() => expect(summary).toHaveTextContent("2 documents uploaded · 1 item skipped"));
    expect(summary).toHaveTextContent("OK");
    expect(summary).toHaveTextContent("a.pdf — Medical Record");
    expect(summary).toHaveTextContent(
      "empty.pdf — File is empty (0 bytes). Please try again or use the file picker instead of drag-and-drop.",
    );
    expect(sent.map((f) => [f.case_id, f.mode, f.source])).toEqual([
      ["12", "process", "Manual_Upload"],
      ["12", "process", "Manual_Upload"],
    ]);
    expect(onUploaded).toHaveBeenCalledOnce();
  });

  it("offers an updated version for a same-name duplicate and sends it with overwrite", async () => {
    const sent = service([
      {
        status: 200,
        body: {
          status: "skipped",
          detail: "A document with this name is already on file.",
          duplicate_match: "filename",
          overwrite_allowed: true,
          existing_document_id: 9,
          existing_filename: "ebt.pdf",
        },
      },
      { status: 200, body: { status: "processing", document_id: 43 } },
    ]);
    const { onUploaded, onViewExisting } = renderPanel();
    await pick(pdf("ebt.pdf", "%PDF-new"));
    expect(await screen.findByText("Duplicate — already exists")).toBeVisible();
    expect(screen.getByText("#9 — ebt.pdf")).toBeVisible();
    expect(screen.queryByText("Auto-dismissing…")).toBeNull();
    expect(onUploaded).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole("button", { name: "View existing" }));
    expect(onViewExisting).toHaveBeenCalledWith(9);
    await userEvent.click(screen.getByRole("button", { name: "Upload as Updated Version" }));
    expect(await screen.findByText("Document processed successfully")).toBeVisible();
    expect(sent[1]).toMatchObject({ allow_overwrite: "true", mode: "process" });
    expect(onUploaded).toHaveBeenCalledOnce();
  });

  it("keeps the duplicate retryable when the updated version never reached the service", async () => {
    service([
      {
        status: 200,
        body: { status: "skipped", duplicate_match: "filename", overwrite_allowed: true },
      },
    ]);
    renderPanel();
    await pick(pdf("ebt.pdf"));
    server.use(http.post("*/api/pipeline/upload", () => HttpResponse.error()));
    await userEvent.click(await screen.findByRole("button", { name: "Upload as Updated Version" }));
    expect(await screen.findByText("Updated-version upload failed")).toBeVisible();
    expect(
      screen.getByText(
        "Updated-version upload failed: Network error — the connection dropped during upload.",
      ),
    ).toBeVisible();
    expect(screen.getByRole("button", { name: "Retry Updated Version" })).toBeVisible();
  });

  it("dismisses a batch that needs nothing more, and never reports a batch that reached nothing", async () => {
    service([
      {
        status: 200,
        body: { status: "skipped", duplicate_match: "content", existing_document_id: 9 },
      },
    ]);
    const { onUploaded } = renderPanel();
    await pick(pdf("same.pdf"));
    expect(await screen.findByText("Auto-dismissing…")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Upload as Updated Version" })).toBeNull();
    await waitFor(() => expect(screen.getByRole("button", { name: /^Add source/ })).toBeVisible(), {
      timeout: 8000,
    });
    expect(onUploaded).not.toHaveBeenCalled();
  }, 12_000);

  it("never reports a batch whose every file was refused before sending", async () => {
    const sent = service([]);
    const { onUploaded } = renderPanel();
    await pick(
      new File([], "blank-1.pdf", { type: "application/pdf" }),
      new File([], "blank-2.pdf", { type: "application/pdf" }),
    );
    expect(await screen.findByText("2 items skipped")).toBeVisible();
    expect(screen.getByText("Auto-dismissing…")).toBeVisible();
    expect(sent).toEqual([]);
    expect(onUploaded).not.toHaveBeenCalled();
  });

  it("says so when a drop held no documents", async () => {
    service([]);
    const { onUploaded } = renderPanel();
    const zone = await screen.findByRole("button", { name: /^Add source/ });
    const files = [new File(["x"], ".DS_Store"), new File(["x"], "._scan.pdf")];
    fireEvent.drop(zone, { dataTransfer: { files, items: [] } });
    expect(await screen.findByText("Upload failed")).toBeVisible();
    expect(
      screen.getByText(
        "No document files were found. Drop files or a Finder folder containing documents.",
      ),
    ).toBeVisible();
    expect(onUploaded).not.toHaveBeenCalled();
  });

  it("fails a processing failure alone and counts it as reaching the service", async () => {
    service([
      {
        status: 200,
        body: { status: "failed", document_id: 50, error_message: "The PDF is encrypted." },
      },
      { status: 200, body: { status: "processing", document_id: 51 } },
    ]);
    const { onUploaded } = renderPanel();
    await pick(pdf("locked.pdf"), pdf("open.pdf"));
    const summary = await screen.findByRole("status", {}, { timeout: 8000 });
    await waitFor(() => expect(summary).toHaveTextContent("1 document uploaded · 1 upload failed"));
    expect(within(summary).getByText(/locked\.pdf — The PDF is encrypted\./)).toBeVisible();
    expect(within(summary).getByRole("button", { name: "Try again" })).toBeVisible();
    expect(onUploaded).toHaveBeenCalledOnce();
  });

  it.each(["viewer", "cfo"])("shows nothing to a %s", async (role) => {
    service([], role);
    renderPanel();
    await waitFor(() => expect(screen.queryByRole("button", { name: /^Add source/ })).toBeNull());
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByRole("button", { name: /^Add source/ })).toBeNull();
  });
});
