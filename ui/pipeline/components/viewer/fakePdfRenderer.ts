import type { PageTextItem } from "@/pipeline/utils/findPassage";
import type { PdfDocument, PdfPage, PdfRenderer } from "@/pipeline/utils/pdfRenderer";

/** Test double of the PDF renderer: US-letter pages whose text lines are laid out as items. */
export interface FakePdf {
  renderer: PdfRenderer;
  opened: string[];
  textReads: number[];
  /** Pages drawn, in order; none are drawn before the viewer has placed its first page. */
  draws: number[];
}

class FakeCancellation extends Error {}

function itemsOf(lines: readonly string[]): PageTextItem[] {
  return lines.flatMap((line, row) => {
    let left = 72;
    return line.split(" ").map((word) => {
      const item = {
        str: word,
        transform: [10, 0, 0, 10, left, 720 - row * 14],
        width: word.length * 5,
        height: 10,
      };
      left += word.length * 5 + 3;
      return item;
    });
  });
}

/** A renderer whose documents hold `pages` (lines of text per page), or that fails to open. */
export function fakePdfRenderer(pages: readonly (readonly string[])[], failure?: Error): FakePdf {
  const opened: string[] = [];
  const textReads: number[] = [];
  const draws: number[] = [];
  const page = (n: number): PdfPage => ({
    getViewport: (scale) => ({
      width: 612 * scale,
      height: 792 * scale,
      scale,
      transform: [scale, 0, 0, -scale, 0, 792 * scale],
    }),
    render: () => {
      draws.push(n);
      return { promise: Promise.resolve(), cancel: () => {} };
    },
    textItems: async () => {
      textReads.push(n);
      return itemsOf(pages[n - 1]);
    },
  });
  const doc: PdfDocument = {
    numPages: pages.length,
    getPage: async (n) => page(n),
    destroy: async () => {},
  };
  const renderer: PdfRenderer = {
    open: (url) => {
      opened.push(url);
      return {
        promise: failure ? Promise.reject(failure) : Promise.resolve(doc),
        destroy: () => {},
      };
    },
    isCancellation: (error) => error instanceof FakeCancellation,
  };
  return { renderer, opened, textReads, draws };
}
