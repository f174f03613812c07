import { beforeAll, describe, expect, it, vi } from "vitest";

const pdfjs = vi.hoisted(() => ({
  created: [] as { port: unknown }[],
  opened: [] as { url?: string; data?: Uint8Array; worker?: unknown }[],
}));

vi.mock("pdfjs-dist/legacy/build/pdf.mjs", () => ({
  GlobalWorkerOptions: {},
  RenderingCancelledException: class extends Error {},
  PDFWorker: {
    create: (params: { port: unknown }) => {
      const worker = { port: params.port };
      pdfjs.created.push(worker);
      return worker;
    },
  },
  getDocument: (params: { url?: string; data?: Uint8Array; worker?: unknown }) => {
    pdfjs.opened.push(params);
    return { promise: new Promise(() => {}), destroy: async () => {} };
  },
}));

class StubWorker {
  constructor(
    readonly url: URL,
    readonly options: unknown,
  ) {}
}

beforeAll(() => {
  vi.stubGlobal("Worker", StubWorker);
  // Object links hold "%PDF-" bytes; the renderer reads them in the page.
  vi.stubGlobal("fetch", async () => new Response(new Uint8Array([37, 80, 68, 70, 45])));
});

describe("pdf.js renderer", () => {
  it("hands every document the one application worker, so no document can destroy it", async () => {
    const { createPdfjsRenderer } = await import("./pdfjsRenderer");
    const first = createPdfjsRenderer();
    const closed = first.open("blob:first");
    closed.promise.catch(() => {});
    closed.destroy();
    const second = createPdfjsRenderer().open("blob:second");
    createPdfjsRenderer().open("https://files.example/doc.pdf");
    await vi.waitFor(() => expect(pdfjs.opened).toHaveLength(2));

    expect(pdfjs.created).toHaveLength(1);
    const [worker] = pdfjs.created;
    expect(worker.port).toBeInstanceOf(StubWorker);
    const port = worker.port as StubWorker;
    expect(String(port.url)).toMatch(/pdfWorker\.ts(\?.*)?$/);
    expect(port.options).toEqual({ type: "module" });
    // A document closed before its bytes were read never opens; an object link's bytes are
    // handed over as data (the desktop's worker cannot fetch the app's object links); any other
    // link is opened by address.
    expect(pdfjs.opened).toContainEqual({ url: "https://files.example/doc.pdf", worker });
    expect(pdfjs.opened).toContainEqual({ data: new Uint8Array([37, 80, 68, 70, 45]), worker });
    expect(pdfjs.opened.some((o) => o.url?.startsWith("blob:"))).toBe(false);
    void second;
  });
});
