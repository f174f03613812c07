/** A page draw waiting for its turn: `start` runs it and resolves when it has settled. */
interface Waiting {
  pageNumber: number;
  start: () => Promise<unknown>;
}

/**
 * Page draws of one viewer, one at a time, the page nearest the focus page first. The renderer
 * has one worker and the canvases draw on the main thread, so draws started together only
 * finish together: in turn, the page the reader looks at shows first and a page scrolled away
 * before its turn never draws.
 */
export interface DrawQueue {
  /** Queues a draw; the returned function withdraws it when it has not started yet. */
  enqueue(pageNumber: number, start: () => Promise<unknown>): () => void;
  /** The page the reader is looking at; waiting draws are taken by their distance from it. */
  setFocus(pageNumber: number): void;
}

export function createDrawQueue(): DrawQueue {
  const waiting = new Set<Waiting>();
  let focus = 1;
  let running = false;

  const next = () => {
    if (running || waiting.size === 0) return;
    let best: Waiting | null = null;
    for (const entry of waiting) {
      if (!best || Math.abs(entry.pageNumber - focus) < Math.abs(best.pageNumber - focus)) {
        best = entry;
      }
    }
    const chosen = best!;
    waiting.delete(chosen);
    running = true;
    const settled = () => {
      running = false;
      next();
    };
    chosen.start().then(settled, settled);
  };

  return {
    enqueue(pageNumber, start) {
      const entry: Waiting = { pageNumber, start };
      waiting.add(entry);
      // Draws queued in one commit are all in before the first is chosen.
      queueMicrotask(next);
      return () => {
        waiting.delete(entry);
      };
    },
    setFocus(pageNumber) {
      focus = pageNumber;
    },
  };
}
