import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { toast } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { DocumentViewer } from "./DocumentViewer";
import { fakePdfRenderer, type FakePdf } from "./fakePdfRenderer";

const pdf = vi.hoisted(() => ({ current: null as FakePdf | null }));
vi.mock("./pdfRendererLoader", () => ({
  loadPdfRenderer: async () => {
    if (!pdf.current) throw new Error("no renderer in this test");
    return pdf.current.renderer;
  },
}));

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

const PDF_BYTES = "%PDF-1.7\n1 0 obj\n<<>>\nendobj\n";
const DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

interface Seen {
  contentRequests: { id: string; authorization: string | null; url: string }[];
  perf: { name: string; metadata: Record<string, unknown> }[];
}
let seen: Seen;
let objectUrls: string[];
let revoked: string[];

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  seen = { contentRequests: [], perf: [] };
  objectUrls = [];
  revoked = [];
  let next = 0;
  Object.assign(URL, {
    createObjectURL: () => {
      const url = `blob:viewer-${(next += 1)}`;
      objectUrls.push(url);
      return url;
    },
    revokeObjectURL: (url: string) => revoked.push(url),
  });
  pdf.current = fakePdfRenderer([["Deposition of the site foreman, page one."]]);
  server.use(
    http.post("*/api/telemetry/perf", async ({ request }) => {
      const body = (await request.json()) as { events: Seen["perf"] };
      seen.perf.push(...body.events);
      return new HttpResponse(null, { status: 202 });
    }),
    http.get("*/api/pipeline/document/:id/content", ({ request, params }) => {
      seen.contentRequests.push({
        id: String(params.id),
        authorization: request.headers.get("Authorization"),
        url: request.url,
      });
      return new HttpResponse(PDF_BYTES, { headers: { "Content-Type": "application/pdf" } });
    }),
  );
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function linkAnswer(id: number | string, body: Record<string, unknown> | number) {
  server.use(
    http.get(`*/api/pipeline/document/${id}/url`, () =>
      typeof body === "number"
        ? HttpResponse.json({ detail: "Document not found" }, { status: body })
        : HttpResponse.json(body),
    ),
  );
}

function renderViewer(props: Partial<Parameters<typeof DocumentViewer>[0]> = {}) {
  const onClose = vi.fn();
  const onAccessStateChange = vi.fn();
  const view = renderWithQuery(
    <DocumentViewer
      documentId={12}
      open
      onClose={onClose}
      onAccessStateChange={onAccessStateChange}
      {...props}
    />,
  );
  return { ...view, onClose, onAccessStateChange };
}

describe("loading a document", () => {
  it("fetches a relative content URL for the requested id from the API base URL with the bearer token", async () => {
    linkAnswer(12, {
      url: "/api/pipeline/document/12/content",
      content_type: "application/pdf; charset=binary",
      filename: "foreman-deposition.pdf",
    });
    const { onAccessStateChange } = renderViewer({ mode: "panel" });
    expect(await screen.findByRole("heading", { name: "foreman-deposition.pdf" })).toBeVisible();
    await waitFor(() => expect(pdf.current?.opened).toEqual(["blob:viewer-1"]));
    expect(seen.contentRequests).toEqual([
      {
        id: "12",
        authorization: expect.stringMatching(/^Bearer /),
        url: `${window.location.origin}/api/pipeline/document/12/content`,
      },
    ]);
    expect(onAccessStateChange.mock.calls.map(([state]) => state)).toEqual(["loading", "ready"]);
    expect(screen.getByRole("link", { name: "Open" })).toHaveAttribute("href", "blob:viewer-1");
  });

  it.each([
    [
      "a content URL for another document",
      { url: "/api/pipeline/document/13/content", content_type: "application/pdf" },
      PDF_BYTES,
      "application/pdf",
    ],
    [
      "bytes labelled PDF that do not begin with %PDF-",
      { url: "/api/pipeline/document/12/content", content_type: "application/pdf" },
      "<html>not a pdf</html>",
      "application/pdf",
    ],
    [
      "bytes whose type differs from the link's",
      { url: "/api/pipeline/document/12/content", content_type: "application/pdf" },
      PDF_BYTES,
      "image/png",
    ],
    [
      "a script address as the link",
      { url: "javascript:alert(1)", content_type: "application/pdf" },
      PDF_BYTES,
      "application/pdf",
    ],
  ])("refuses %s", async (_name, link, bytes, type) => {
    linkAnswer(12, link);
    server.use(
      http.get(
        "*/api/pipeline/document/12/content",
        () => new HttpResponse(bytes, { headers: { "Content-Type": type } }),
      ),
    );
    const { onAccessStateChange } = renderViewer();
    const dialog = await screen.findByRole("dialog", { name: "Document unavailable" });
    expect(
      await within(dialog).findByText("The document could not be loaded. Please retry."),
    ).toBeVisible();
    expect(within(dialog).getByText("Could not load document.")).toBeVisible();
    expect(toast.error).toHaveBeenCalledWith("Could not load document", {
      description: "The document could not be loaded. Please retry.",
    });
    expect(onAccessStateChange).toHaveBeenLastCalledWith("error");
    expect(objectUrls).toEqual([]);
    await waitFor(() =>
      expect(seen.perf).toContainEqual(
        expect.objectContaining({
          name: "document.open_url",
          metadata: expect.objectContaining({ document_id: 12, mode: "modal" }),
        }),
      ),
    );
  });

  it.each([403, 404])(
    "a %i reads “This document is unavailable.” and reports denied",
    async (status) => {
      linkAnswer(12, status);
      const { onAccessStateChange } = renderViewer({ mode: "panel" });
      expect(await screen.findByText("This document is unavailable.")).toBeVisible();
      expect(onAccessStateChange).toHaveBeenLastCalledWith("denied");
      expect(seen.contentRequests).toEqual([]);
      await waitFor(() =>
        expect(seen.perf).toContainEqual(
          expect.objectContaining({
            name: "document.open_url",
            metadata: { document_id: 12, status, mode: "panel" },
          }),
        ),
      );
    },
  );

  it("a 404 on the bytes is unavailable too", async () => {
    linkAnswer(12, { url: "/api/pipeline/document/12/content", content_type: "image/png" });
    server.use(
      http.get("*/api/pipeline/document/12/content", () => new HttpResponse(null, { status: 404 })),
    );
    renderViewer({ mode: "panel" });
    expect(await screen.findByText("This document is unavailable.")).toBeVisible();
  });

  it("uses a content path with a query unchanged and fetches no bytes itself", async () => {
    const signed = `${window.location.origin}/api/pipeline/document/12/content?signature=abc`;
    linkAnswer(12, { url: signed, content_type: "image/png", filename: "site-photo.png" });
    renderViewer({ mode: "panel" });
    expect(await screen.findByRole("img", { name: "site-photo.png" })).toHaveAttribute(
      "src",
      signed,
    );
    expect(seen.contentRequests).toEqual([]);
  });

  it.each([
    ["shows the extracted text", { text: "Line one of the memo.\nLine two." }, 200],
    [
      "shows the cannot-preview message when there is no text",
      { text: "[No text available]" },
      200,
    ],
    ["shows the cannot-preview message when the text read fails", { detail: "gone" }, 500],
  ])("for a .docx fetches no bytes and %s", async (_name, body, status) => {
    linkAnswer(12, {
      url: "/api/pipeline/document/12/content",
      content_type: DOCX,
      filename: "memo.docx",
    });
    server.use(http.get("*/api/chat/document/12/text", () => HttpResponse.json(body, { status })));
    renderViewer({ mode: "panel" });
    if ("text" in body && body.text !== "[No text available]") {
      expect(await screen.findByText("Document Text Preview")).toBeVisible();
      expect(screen.getByText(/Line one of the memo\./)).toBeVisible();
    } else {
      expect(
        await screen.findByText("This document type can’t be previewed inline."),
      ).toBeVisible();
      expect(screen.getByText(`Content-Type: ${DOCX}`)).toBeVisible();
      expect(screen.queryByRole("link", { name: /Open in new tab/ })).toBeNull();
    }
    expect(seen.contentRequests).toEqual([]);
  });

  it("retries after a failure and releases the object link on a new document and on close", async () => {
    let fail = true;
    server.use(
      http.get("*/api/pipeline/document/:id/url", ({ params }) =>
        fail
          ? HttpResponse.error()
          : HttpResponse.json({
              url: `/api/pipeline/document/${params.id}/content`,
              content_type: "application/pdf",
              filename: `doc-${params.id}.pdf`,
            }),
      ),
    );
    const { rerender, onClose } = renderViewer({ mode: "panel" });
    expect(
      await screen.findByText("The document could not be loaded. Please retry."),
    ).toBeVisible();
    fail = false;
    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByRole("heading", { name: "doc-12.pdf" })).toBeVisible();

    rerender(<DocumentViewer documentId="14" open mode="panel" onClose={onClose} />);
    expect(await screen.findByRole("heading", { name: "doc-14.pdf" })).toBeVisible();
    expect(revoked).toEqual(["blob:viewer-1"]);

    rerender(<DocumentViewer documentId="14" open={false} mode="panel" onClose={onClose} />);
    expect(screen.queryByRole("heading", { name: "doc-14.pdf" })).toBeNull();
    expect(revoked).toEqual(["blob:viewer-1", "blob:viewer-2"]);
  });

  it("reads a reopened document afresh and releases its object link on unmount", async () => {
    linkAnswer(12, {
      url: "/api/pipeline/document/12/content",
      content_type: "application/pdf",
      filename: "doc-12.pdf",
    });
    const viewer = (open: boolean) => (
      <DocumentViewer documentId={12} open={open} mode="panel" onClose={() => {}} />
    );
    const { rerender, unmount } = renderWithQuery(viewer(true));
    expect(await screen.findByRole("heading", { name: "doc-12.pdf" })).toBeVisible();
    rerender(viewer(false));
    await new Promise((r) => setTimeout(r, 20));
    rerender(viewer(true));
    expect(await screen.findByRole("heading", { name: "doc-12.pdf" })).toBeVisible();
    await waitFor(() => expect(screen.getByRole("link", { name: "Open" })).toBeVisible());
    expect(seen.contentRequests).toHaveLength(2);
    expect(objectUrls).toEqual(["blob:viewer-1", "blob:viewer-2"]);
    unmount();
    expect(revoked).toEqual(["blob:viewer-1", "blob:viewer-2"]);
  });

  it.each([
    ["a leading zero", "012"],
    ["a sign", "+12"],
    ["zero", 0],
  ])("treats an id with %s as no document", async (_name, id) => {
    renderViewer({ documentId: id, mode: "panel" });
    expect(screen.getByRole("heading", { name: "—" })).toBeVisible();
    expect(seen.contentRequests).toEqual([]);
  });
});

describe("modal behaviour", () => {
  beforeEach(() =>
    linkAnswer(12, { url: "/api/pipeline/document/12/content", content_type: "application/pdf" }),
  );

  it("closes on Escape without letting the key reach the page, and returns the focus", async () => {
    const pageKeys = vi.fn();
    document.addEventListener("keydown", pageKeys);
    const opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    const onClose = vi.fn();
    const { rerender } = renderWithQuery(<DocumentViewer documentId={12} open onClose={onClose} />);
    expect(await screen.findByRole("dialog", { name: "Document #12" })).toBeVisible();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(pageKeys).not.toHaveBeenCalled();
    rerender(<DocumentViewer documentId={12} open={false} onClose={onClose} />);
    await waitFor(() => expect(opener).toHaveFocus());
    document.removeEventListener("keydown", pageKeys);
    opener.remove();
  });

  it("closes on a click on the overlay but not inside the dialog", async () => {
    const { onClose } = renderViewer();
    const dialog = await screen.findByRole("dialog");
    await userEvent.click(dialog);
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(dialog.parentElement as HTMLElement);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("citation receipt beside the preview", () => {
  const quote = "The plaintiff was standing on the third rung of the ladder when it shifted.";

  it.each([
    [
      "the PDF viewer's highlight status",
      { url: "/api/pipeline/document/12/content", content_type: "application/pdf" },
      "found on p.1",
    ],
    [
      "“not available” for another type",
      { url: "/api/pipeline/document/12/content", content_type: "text/plain" },
      "not available",
    ],
  ])("shows %s", async (_name, link, label) => {
    pdf.current = fakePdfRenderer([[quote]]);
    linkAnswer(12, link);
    server.use(http.get("*/api/chat/document/12/text", () => HttpResponse.json({ text: quote })));
    renderViewer({ mode: "panel", evidenceCitation: { document_id: 12, page: 1, quote } });
    await userEvent.click(await screen.findByRole("button", { name: "Show evidence" }));
    const receipt = screen.getByRole("region", { name: "Citation Receipt" });
    await waitFor(() =>
      expect(within(receipt).getByText("Highlight").nextElementSibling).toHaveTextContent(label),
    );
  });

  it("shows no receipt for a citation without a passage or character range", async () => {
    linkAnswer(12, { url: "/api/pipeline/document/12/content", content_type: "application/pdf" });
    renderViewer({ mode: "panel", evidenceCitation: { document_id: 12, page: 1 } });
    expect(await screen.findByText("Cited location: p.1")).toBeVisible();
    expect(screen.queryByRole("button", { name: "Show evidence" })).toBeNull();
  });
});
