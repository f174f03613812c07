import * as pdfjs from "pdfjs-dist/legacy/build/pdf.mjs";
import type { PageTextItem } from "@/pipeline/utils/findPassage";
import { objectLinkBlob } from "@/pipeline/utils/objectLinks";
import type { PdfDocument, PdfPage, PdfRenderer, PdfViewport } from "@/pipeline/utils/pdfRenderer";

type PdfjsPage = Awaited<ReturnType<pdfjs.PDFDocumentProxy["getPage"]>>;
type PdfjsViewport = ReturnType<PdfjsPage["getViewport"]>;

type PdfjsTextPart = Awaited<ReturnType<PdfjsPage["getTextContent"]>>["items"][number];

const isTextItem = (item: PdfjsTextPart): item is PdfjsTextPart & PageTextItem => "str" in item;

function wrapPage(page: PdfjsPage): PdfPage {
  const viewports = new WeakMap<PdfViewport, PdfjsViewport>();
  return {
    getViewport(scale) {
      const native = page.getViewport({ scale });
      const viewport: PdfViewport = {
        width: native.width,
        height: native.height,
        scale: native.scale,
        transform: native.transform,
      };
      viewports.set(viewport, native);
      return viewport;
    },
    render(canvas, viewport) {
      const native = viewports.get(viewport) ?? page.getViewport({ scale: viewport.scale });
      const task = page.render({ canvas, viewport: native });
      return { promise: task.promise, cancel: () => task.cancel() };
    },
    async textItems() {
      const content = await page.getTextContent();
      return content.items.filter(isTextItem);
    },
    release() {
      page.cleanup();
    },
  };
}

let sharedWorker: pdfjs.PDFWorker | null = null;

/**
 * The application's one pdf.js worker, handed to every document so that no document owns it:
 * destroying a document (a closed or switched viewer) neither ends the worker nor makes the next
 * document's open fail while that destroy is still running. Null without workers (pdf.js then
 * runs in the page).
 */
function applicationWorker(): pdfjs.PDFWorker | null {
  if (!sharedWorker && typeof Worker !== "undefined") {
    sharedWorker = pdfjs.PDFWorker.create({
      port: new Worker(new URL("./pdfWorker.ts", import.meta.url), { type: "module" }),
    });
  }
  return sharedWorker;
}

/** The PDF renderer on pdf.js: one background worker for the application when workers exist. */
export function createPdfjsRenderer(): PdfRenderer {
  const worker = applicationWorker();
  return {
    open(url) {
      // A local object link (bytes this page fetched and verified) is handed over as data: the
      // desktop web view cannot fetch object links of the app's scheme, in the page or a worker.
      const blob = objectLinkBlob(url);
      const source: Promise<{ url: string } | { data: Uint8Array }> = blob
        ? blob.arrayBuffer().then((bytes) => ({ data: new Uint8Array(bytes) }))
        : url.startsWith("blob:")
          ? fetch(url)
              .then((response) => response.arrayBuffer())
              .then((bytes) => ({ data: new Uint8Array(bytes) }))
          : Promise.resolve({ url });
      let task: ReturnType<typeof pdfjs.getDocument> | null = null;
      let destroyed = false;
      const promise = source
        .then((from) => {
          if (destroyed) throw new Error("The document was closed before it opened.");
          task = pdfjs.getDocument(worker ? { ...from, worker } : from);
          return task.promise;
        })
        .then((doc): PdfDocument => ({
          numPages: doc.numPages,
          getPage: async (n) => wrapPage(await doc.getPage(n)),
          destroy: async () => {
            await task?.destroy();
          },
        }));
      return {
        promise,
        destroy: () => {
          destroyed = true;
          void task?.destroy();
        },
      };
    },
    isCancellation: (error) => error instanceof pdfjs.RenderingCancelledException,
  };
}
