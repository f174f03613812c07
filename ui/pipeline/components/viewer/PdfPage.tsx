import { memo, useEffect, useRef, useState } from "react";
import type { Box } from "@/pipeline/utils/findPassage";
import type {
  PdfDocument,
  PdfPage as PdfDocumentPage,
  PdfRenderer,
  PdfRenderTask,
} from "@/pipeline/utils/pdfRenderer";
import { singleCanvas, type CanvasSource } from "./canvasPool";
import type { DrawQueue } from "./drawQueue";
import type { PageSize } from "./usePdfDocument";

export interface PdfPageProps {
  pageNumber: number;
  size: PageSize;
  scale: number;
  near: boolean;
  renderer: PdfRenderer;
  pdf: PdfDocument;
  /** Highlight boxes in page coordinates at scale 1. */
  boxes: readonly Box[] | null;
  pageRef: (pageNumber: number, element: HTMLDivElement | null) => void;
  /** The viewer's draws in turn; without one the page draws at once. */
  queue?: DrawQueue;
  /** The viewer's shared canvases; without them the page keeps a canvas of its own. */
  canvases?: CanvasSource;
}

/**
 * One page box sized by the scale; it draws its canvas only while near the viewport and shows
 * its page number until the drawing has finished. A draw in progress is cancelled when the page,
 * the scale or the near state changes, and the canvas then gives up its pixels: a long document
 * scrolled end to end holds only the near pages' bitmaps, and a page that stops being near lets
 * the renderer drop what it kept for drawing it. Pages whose props did not change (all but the
 * few entering or leaving the near set) are not rendered again when the column scrolls.
 */
export const PdfPage = memo(function PdfPage({
  pageNumber,
  size,
  scale,
  near,
  renderer,
  pdf,
  boxes,
  pageRef,
  queue,
  canvases,
}: PdfPageProps) {
  const slotRef = useRef<HTMLDivElement>(null);
  const [ownCanvas] = useState(singleCanvas);
  const source = canvases ?? ownCanvas;
  const [drawnAt, setDrawnAt] = useState<number | null>(null);
  const width = Math.round(size.width * scale);
  const height = Math.round(size.height * scale);

  // Draws the page on its canvas: no service read (the bytes came through the query cache), so
  // the flag only stops a superseded drawing from touching the view.
  useEffect(() => {
    const slot = slotRef.current;
    if (!near || !slot) return;
    let live = true;
    let task: PdfRenderTask | null = null;
    let page: PdfDocumentPage | null = null;
    let canvas: HTMLCanvasElement | null = null;
    const draw = async () => {
      if (!live) return;
      // The canvas is taken when the draw starts, so only pages drawing or drawn hold one.
      const target = source.take();
      canvas = target;
      target.setAttribute("aria-label", `Page ${pageNumber}`);
      target.className = "block";
      target.style.width = `${width}px`;
      target.style.height = `${height}px`;
      target.style.visibility = "hidden";
      slot.append(target);
      page = await pdf.getPage(pageNumber);
      if (!live) return;
      const ratio = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
      const viewport = page.getViewport(scale * ratio);
      target.width = Math.floor(viewport.width);
      target.height = Math.floor(viewport.height);
      task = page.render(target, viewport);
      await task.promise;
      if (!live) return;
      target.style.visibility = "visible";
      setDrawnAt(scale);
    };
    let settled: () => void = () => {};
    const drawing = new Promise<void>((resolve) => (settled = resolve));
    const run = () =>
      draw()
        .catch((error: unknown) => {
          if (live && !renderer.isCancellation(error)) setDrawnAt(null);
        })
        .finally(settled);
    const withdraw = queue ? queue.enqueue(pageNumber, run) : (void run(), null);
    return () => {
      live = false;
      withdraw?.();
      task?.cancel();
      const taken = canvas;
      if (taken) {
        taken.width = 0;
        taken.height = 0;
        taken.style.visibility = "hidden";
        taken.remove();
      }
      setDrawnAt(null);
      // Once its draw has settled, the page hands its canvas back and lets go of what the
      // renderer kept for drawing it.
      void drawing.then(() => {
        if (taken) source.give(taken);
        page?.release?.();
      });
    };
  }, [near, pdf, renderer, pageNumber, scale, width, height, queue, source]);

  const drawn = near && drawnAt === scale;
  return (
    <div
      ref={(element) => pageRef(pageNumber, element)}
      data-page-number={pageNumber}
      data-drawn={drawn ? "true" : "false"}
      className="relative mx-auto bg-white shadow-sm ring-1 ring-paper-border"
      style={{ width, height }}
    >
      {drawn ? null : (
        <span className="absolute inset-0 flex items-center justify-center text-sm text-ink-500">
          {pageNumber}
        </span>
      )}
      {/* The page's canvas, while it has one, is placed here by the draw. */}
      <div ref={slotRef} data-canvas-slot="" />
      {boxes?.map((box, i) => (
        <span
          key={i}
          data-highlight-box=""
          aria-hidden="true"
          className="pointer-events-none absolute rounded-sm bg-yellow-300/45 mix-blend-multiply ring-1 ring-yellow-500/60"
          style={{
            left: box.left * scale,
            top: box.top * scale,
            width: box.width * scale,
            height: box.height * scale,
          }}
        />
      ))}
    </div>
  );
});
