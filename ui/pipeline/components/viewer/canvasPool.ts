/**
 * Where page canvases come from. A canvas's drawing context keeps memory of its own even after
 * its pixels are given up, so a long document must not leave one context behind per page it
 * ever drew: the viewer's pages share a few canvases, each moved to the page that draws next.
 */
export interface CanvasSource {
  take(): HTMLCanvasElement;
  /** Hands a canvas back once nothing draws on it any more; it must already be detached. */
  give(canvas: HTMLCanvasElement): void;
}

/** Canvases kept for reuse; the near pages of a tall column rarely need more at once. */
export const KEPT_CANVASES = 8;

const emptied = (canvas: HTMLCanvasElement) => {
  canvas.width = 0;
  canvas.height = 0;
  return canvas;
};

/** Canvases shared by the pages of one viewer, up to `kept` of them kept while unused. */
export function createCanvasPool(kept = KEPT_CANVASES): CanvasSource {
  const idle: HTMLCanvasElement[] = [];
  return {
    take: () => idle.pop() ?? document.createElement("canvas"),
    give(canvas) {
      emptied(canvas);
      if (idle.length < kept && !idle.includes(canvas)) idle.push(canvas);
    },
  };
}

/** One page's own canvas, drawn again each time; a newer draw may take it before it is given. */
export function singleCanvas(): CanvasSource {
  let canvas: HTMLCanvasElement | null = null;
  return {
    take: () => (canvas ??= document.createElement("canvas")),
    give(given) {
      if (!given.isConnected) emptied(given);
    },
  };
}
