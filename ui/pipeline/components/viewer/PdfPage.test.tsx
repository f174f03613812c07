import { render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type {
  PdfDocument,
  PdfPage as RendererPage,
  PdfRenderer,
} from "@/pipeline/utils/pdfRenderer";
import { createCanvasPool } from "./canvasPool";
import { createDrawQueue } from "./drawQueue";
import { PdfPage, type PdfPageProps } from "./PdfPage";

/** A one-page document whose draws finish only when `finishDraws` is on. */
function stubDocument() {
  const state = { finishDraws: true, draws: 0 };
  const page: RendererPage = {
    getViewport: (scale) => ({
      width: 612 * scale,
      height: 792 * scale,
      scale,
      transform: [scale, 0, 0, -scale, 0, 792 * scale],
    }),
    render: () => {
      state.draws += 1;
      return {
        promise: state.finishDraws ? Promise.resolve() : new Promise<void>(() => {}),
        cancel: () => {},
      };
    },
    textItems: async () => [],
  };
  const pdf: PdfDocument = { numPages: 1, getPage: async () => page, destroy: async () => {} };
  const renderer: PdfRenderer = {
    open: () => ({ promise: Promise.resolve(pdf), destroy: () => {} }),
    isCancellation: () => false,
  };
  return { state, pdf, renderer };
}

function props(doc: ReturnType<typeof stubDocument>, near: boolean): PdfPageProps {
  return {
    pageNumber: 7,
    size: { width: 612, height: 792 },
    scale: 1,
    near,
    renderer: doc.renderer,
    pdf: doc.pdf,
    boxes: null,
    pageRef: () => {},
  };
}

describe("PdfPage canvas", () => {
  it("gives up its pixels when the page leaves the near set and shows its number until redrawn", async () => {
    const doc = stubDocument();
    const { container, rerender } = render(<PdfPage {...props(doc, true)} />);
    const box = container.querySelector<HTMLElement>("[data-page-number]")!;
    const canvas = screen.getByLabelText<HTMLCanvasElement>("Page 7");
    await waitFor(() => expect(box.dataset.drawn).toBe("true"));
    expect([canvas.width, canvas.height]).toEqual([612, 792]);

    rerender(<PdfPage {...props(doc, false)} />);
    expect([canvas.width, canvas.height]).toEqual([0, 0]);
    expect(box.dataset.drawn).toBe("false");
    expect(box).toHaveTextContent("7");

    // Near again: the emptied canvas stays hidden behind the page number until its new draw ends.
    doc.state.finishDraws = false;
    rerender(<PdfPage {...props(doc, true)} />);
    await waitFor(() => expect(doc.state.draws).toBe(2));
    expect(box.dataset.drawn).toBe("false");
    expect(canvas).toHaveStyle({ visibility: "hidden" });
    expect(box).toHaveTextContent("7");
  });

  it("draws on a shared canvas only while near and hands it to the next page that draws", async () => {
    const doc = stubDocument();
    const canvases = createCanvasPool();
    const queue = createDrawQueue();
    const page = (pageNumber: number, near: boolean) => (
      <PdfPage {...props(doc, near)} pageNumber={pageNumber} canvases={canvases} queue={queue} />
    );
    const { container, rerender } = render(
      <>
        {page(1, true)}
        {page(2, false)}
      </>,
    );
    const box = (n: number) => container.querySelector<HTMLElement>(`[data-page-number="${n}"]`)!;
    await waitFor(() => expect(box(1).dataset.drawn).toBe("true"));
    const first = screen.getByLabelText<HTMLCanvasElement>("Page 1");
    expect(box(2).querySelector("canvas")).toBeNull();

    rerender(
      <>
        {page(1, false)}
        {page(2, true)}
      </>,
    );
    await waitFor(() => expect(box(2).dataset.drawn).toBe("true"));
    expect(box(1).querySelector("canvas")).toBeNull();
    expect(screen.getByLabelText("Page 2")).toBe(first);
    expect(first).toHaveStyle({ visibility: "visible" });
  });
});
