import { beforeAll, describe, expect, it, vi } from "vitest";

const pdfjs = vi.hoisted(() => ({
  created: [] as { port: unknown }[],
  opened: [] as { url: string; worker?: unknown }[],
}));

vi.mock("pdfjs-dist/legacy/build/pdf.worker.min.mjs?url", () => ({ default: "/pdf.worker.js" }));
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
  getDocument: (params: { url: string; worker?: unknown }) => {
    pdfjs.opened.push(params);
    return { promise: new Promise(() => {}), destroy: async () => {} };
  },
}));

class StubWorker {
  constructor(
    readonly url: string,
    readonly options: unknown,
  ) {}
}

beforeAll(() => {
  vi.stubGlobal("Worker", StubWorker);
});

describe("pdf.js renderer", () => {
  it("hands every document the one application worker, so no document can destroy it", async () => {
    const { createPdfjsRenderer } = await import("./pdfjsRenderer");
    const first = createPdfjsRenderer();
    const opened = first.open("blob:first");
    opened.destroy();
    createPdfjsRenderer().open("blob:second");

    expect(pdfjs.created).toHaveLength(1);
    const [worker] = pdfjs.created;
    expect(worker.port).toBeInstanceOf(StubWorker);
    expect(worker.port).toMatchObject({ url: "/pdf.worker.js", options: { type: "module" } });
    expect(pdfjs.opened).toEqual([
      { url: "blob:first", worker },
      { url: "blob:second", worker },
    ]);
  });
});
