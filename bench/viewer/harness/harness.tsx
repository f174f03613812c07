// Benchmark harness page: the interface's own PDF viewer (PdfPageViewer on the real pdf.js
// renderer module) and the plain pdf.js draw of one page it is compared with, exposed on
// `window.bench` for bench.mjs to drive. The plain draws go through the same renderer module
// (a thin layer over pdf.js) so that both sides share the application's one pdf.js worker.
import { createRoot, type Root } from "react-dom/client";
import type { CitationRecord } from "../../../ui/chat";
import type { ViewerData } from "../../../ui/pipeline/api/loadViewerDocument";
import { PdfPageViewer } from "../../../ui/pipeline/components/viewer/PdfPageViewer";
import { loadPdfRenderer } from "../../../ui/pipeline/components/viewer/pdfRendererLoader";
import "./harness.css";

interface OpenOptions {
  url: string;
  /** The quote and its cited page, or none: the viewer then starts on page 1. */
  citation: { quote: string; page: number } | null;
  /** Width the page column's content box gets (its clientWidth), which sets the fitted scale. */
  columnWidth: number;
  height: number;
  timeoutMs?: number;
}

interface OpenTimes {
  ready: number | null;
  boxVisible: number | null;
  pageDrawn: number | null;
  scale: number | null;
  /** First frame with the column scrolled away from page 1. */
  scrolled: number | null;
  /** Pages whose canvas finished drawing, in order, with the time. */
  draws: [number, number][];
  /** The viewer's own failure text, when it could not show the PDF. */
  failure?: string | null;
}

interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const frame = () => new Promise<number>((done) => requestAnimationFrame(done));
const host = document.getElementById("root")!;
let root: Root | null = null;
let container: HTMLDivElement | null = null;

/** Width a vertical scrollbar takes from an overflowing element's content box. */
function scrollbarWidth(): number {
  const probe = document.createElement("div");
  probe.style.cssText =
    "position:absolute;width:100px;height:100px;overflow:scroll";
  document.body.append(probe);
  const width = probe.offsetWidth - probe.clientWidth;
  probe.remove();
  return width;
}

function unmount() {
  root?.unmount();
  container?.remove();
  root = null;
  container = null;
}

const column = () =>
  container?.querySelector<HTMLElement>("[data-pdf-column]") ?? null;
const pageElement = (n: number) =>
  container?.querySelector<HTMLElement>(`[data-page-number="${n}"]`) ?? null;

function relative(rect: DOMRect, origin: DOMRect): Rect {
  return {
    left: rect.left - origin.left,
    top: rect.top - origin.top,
    right: rect.right - origin.left,
    bottom: rect.bottom - origin.top,
  };
}

/**
 * Mounts the viewer (the citation press) and watches every animation frame until the first
 * highlight box of the cited page lies inside the visible column and that page has drawn.
 * Times are milliseconds from the mount.
 */
async function open(options: OpenOptions): Promise<OpenTimes> {
  unmount();
  container = document.createElement("div");
  container.style.cssText = `width:${options.columnWidth + scrollbarWidth()}px;height:${options.height}px;display:flex;flex-direction:column`;
  host.append(container);
  const data: ViewerData = {
    url: options.url,
    content_type: "application/pdf",
    filename: "bench.pdf",
    authenticated: true,
    inlinePreviewUnavailable: false,
  };
  const citation: CitationRecord | null = options.citation
    ? { document_id: 1, chunk_index: 0, ...options.citation }
    : null;
  const target = options.citation?.page ?? 1;
  const times: OpenTimes = {
    ready: null,
    boxVisible: null,
    pageDrawn: null,
    scale: null,
    scrolled: null,
    draws: [],
  };
  const drawWatch = new MutationObserver((changes) => {
    for (const change of changes) {
      const element = change.target as HTMLElement;
      if (element.dataset.drawn === "true") {
        times.draws.push([
          Number(element.dataset.pageNumber),
          performance.now() - start,
        ]);
      }
    }
  });
  drawWatch.observe(container, {
    attributes: true,
    subtree: true,
    attributeFilter: ["data-drawn"],
  });
  root = createRoot(container);
  const start = performance.now();
  root.render(<PdfPageViewer data={data} documentId={1} citation={citation} />);
  const deadline = start + (options.timeoutMs ?? 60_000);
  for (;;) {
    const now = await frame();
    const at = performance.now() - start;
    const col = column();
    if (times.scrolled === null && col && col.scrollTop > 0)
      times.scrolled = at;
    if (
      times.ready === null &&
      container.querySelector('[data-pdf-viewer="ready"]')
    )
      times.ready = at;
    const page = pageElement(target);
    if (times.pageDrawn === null && page?.dataset.drawn === "true")
      times.pageDrawn = at;
    const box = page?.querySelector("[data-highlight-box]");
    if (times.boxVisible === null && box && col) {
      const b = box.getBoundingClientRect();
      const c = col.getBoundingClientRect();
      if (b.top >= c.top && b.bottom <= c.bottom && b.height > 0)
        times.boxVisible = at;
    }
    const failed = container.querySelector('[data-pdf-viewer="failed"]');
    if (failed) {
      times.failure = failed.textContent;
      break;
    }
    const done = options.citation ? times.boxVisible !== null : true;
    if ((done && times.pageDrawn !== null) || now > deadline) break;
  }
  drawWatch.disconnect();
  times.scale = page1Scale();
  return times;
}

/** The viewer's scale, read back from page 1's box (612 points wide at scale 1). */
function page1Scale(): number | null {
  const page = pageElement(1);
  return page ? page.getBoundingClientRect().width / 612 : null;
}

/** Presses the toolbar's zoom button `times` times, scrolls to the page and waits for its draw. */
async function zoom(
  label: "Zoom in" | "Zoom out",
  times: number,
  pageNumber: number,
) {
  for (let i = 0; i < times; i += 1) {
    container
      ?.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)
      ?.click();
    await frame();
  }
  await frame();
  // The column keeps its scroll offset while the pages grow: bring the page back into view.
  const col = column()!;
  const page = pageElement(pageNumber)!;
  col.scrollTop = page.offsetTop - col.offsetTop;
  const deadline = performance.now() + 20_000;
  while (performance.now() < deadline) {
    await frame();
    if (pageElement(pageNumber)?.dataset.drawn === "true") break;
  }
  return page1Scale();
}

/** Draws one page alone with pdf.js into a canvas in the document, from opening the PDF on. */
async function renderAlone(
  url: string,
  pageNumber: number,
  scale: number,
): Promise<number> {
  const renderer = await loadPdfRenderer();
  const start = performance.now();
  const task = renderer.open(url);
  const doc = await task.promise;
  const page = await doc.getPage(pageNumber);
  const viewport = page.getViewport(scale * (window.devicePixelRatio || 1));
  const canvas = document.createElement("canvas");
  canvas.width = Math.floor(viewport.width);
  canvas.height = Math.floor(viewport.height);
  canvas.style.width = `${Math.round(page.getViewport(scale).width)}px`;
  host.append(canvas);
  await page.render(canvas, viewport).promise;
  await frame();
  const ms = performance.now() - start;
  canvas.remove();
  await doc.destroy();
  return ms;
}

/**
 * Opening the PDF and reading every page's size at scale 1, one page after another or all
 * requests at once: the viewer's own start-up work, timed apart from React and drawing.
 */
async function readSizes(
  url: string,
  parallel: boolean,
): Promise<{ open: number; total: number }> {
  const renderer = await loadPdfRenderer();
  const start = performance.now();
  const doc = await renderer.open(url).promise;
  const open = performance.now() - start;
  const numbers = Array.from({ length: doc.numPages }, (_, i) => i + 1);
  const size = async (n: number) => (await doc.getPage(n)).getViewport(1).width;
  if (parallel) await Promise.all(numbers.map(size));
  else for (const n of numbers) await size(n);
  const total = performance.now() - start;
  await doc.destroy();
  return { open, total };
}

/** Where pdf.js places each of the given text lines on a page at `scale`, in CSS pixels. */
async function textItemRects(
  url: string,
  pageNumber: number,
  scale: number,
  lines: string[],
) {
  const renderer = await loadPdfRenderer();
  const doc = await renderer.open(url).promise;
  const page = await doc.getPage(pageNumber);
  const { transform: v } = page.getViewport(scale);
  const rects: Rect[] = [];
  for (const item of await page.textItems()) {
    if (!lines.includes(item.str.trim())) continue;
    const t = item.transform;
    // The viewport transform times the item's: its text space in CSS pixels.
    const c = v[0] * t[2] + v[2] * t[3];
    const d = v[1] * t[2] + v[3] * t[3];
    const e = v[0] * t[4] + v[2] * t[5] + v[4];
    const f = v[1] * t[4] + v[3] * t[5] + v[5];
    const height = Math.hypot(c, d);
    rects.push({
      left: e,
      top: f - height,
      right: e + item.width * scale,
      bottom: f,
    });
  }
  await doc.destroy();
  return rects.sort((a, b) => a.top - b.top);
}

/** Horizontal extent of dark pixels of the canvas inside a band of rows, in CSS pixels. */
function inkExtent(
  canvas: HTMLCanvasElement,
  band: Rect,
): { left: number; right: number } | null {
  const ratio = canvas.width / canvas.getBoundingClientRect().width;
  const top = Math.max(0, Math.floor(band.top * ratio));
  const height = Math.max(1, Math.floor((band.bottom - band.top) * ratio));
  const pixels = canvas
    .getContext("2d")!
    .getImageData(0, top, canvas.width, height).data;
  let left = Infinity;
  let right = -Infinity;
  for (let i = 0; i < pixels.length; i += 4) {
    if (pixels[i] + pixels[i + 1] + pixels[i + 2] < 384) {
      const x = (i / 4) % canvas.width;
      left = Math.min(left, x);
      right = Math.max(right, x + 1);
    }
  }
  return Number.isFinite(left)
    ? { left: left / ratio, right: right / ratio }
    : null;
}

/**
 * Compares the drawn highlight boxes of the page with the rectangles pdf.js gives the quoted
 * lines at the viewer's scale: the largest difference of any edge, and (independently of pdf.js'
 * numbers) how far the ink of each highlighted line lies from the box's left and right edges.
 */
async function deviation(url: string, pageNumber: number, lines: string[]) {
  const page = pageElement(pageNumber)!;
  const scale = page1Scale()!;
  const origin = page.getBoundingClientRect();
  const boxes = [...page.querySelectorAll("[data-highlight-box]")]
    .map((box) => relative(box.getBoundingClientRect(), origin))
    .sort((a, b) => a.top - b.top);
  const expected = await textItemRects(url, pageNumber, scale, lines);
  let largest = boxes.length === expected.length ? 0 : Infinity;
  boxes.forEach((box, i) => {
    const want = expected[i];
    if (!want) return;
    for (const edge of ["left", "top", "right", "bottom"] as const) {
      largest = Math.max(largest, Math.abs(box[edge] - want[edge]));
    }
  });
  const canvas = page.querySelector("canvas")!;
  let ink = 0;
  for (const box of boxes) {
    const extent = inkExtent(canvas, box);
    if (!extent)
      return {
        scale,
        boxes: boxes.length,
        items: expected.length,
        largest,
        ink: Infinity,
      };
    ink = Math.max(
      ink,
      Math.abs(extent.left - box.left),
      Math.abs(extent.right - box.right),
    );
  }
  return { scale, boxes: boxes.length, items: expected.length, largest, ink };
}

/** Scrolls the column to every page in turn, waiting until each has drawn. */
async function scrollThrough(pageCount: number) {
  const col = column()!;
  let missed = 0;
  for (let n = 1; n <= pageCount; n += 1) {
    const page = pageElement(n)!;
    col.scrollTop = page.offsetTop - col.offsetTop;
    const deadline = performance.now() + 10_000;
    for (;;) {
      await frame();
      if (page.dataset.drawn === "true") break;
      if (performance.now() > deadline) {
        missed += 1;
        break;
      }
    }
  }
  return {
    missed,
    drawnNow: container!.querySelectorAll('[data-drawn="true"]').length,
  };
}

declare global {
  interface Window {
    bench: unknown;
  }
}

window.bench = {
  ready: async () => {
    await loadPdfRenderer();
    return true;
  },
  open,
  zoom,
  renderAlone,
  readSizes,
  deviation,
  scrollThrough,
  unmount,
  // Canvases never sized for a draw keep the default 300 × 150 and hold no pixels.
  liveCanvasPixels: () =>
    [...document.querySelectorAll("canvas")]
      .filter((c) => c.width !== 300 || c.height !== 150)
      .reduce((sum, c) => sum + c.width * c.height, 0),
};
document.body.dataset.ready = "true";
