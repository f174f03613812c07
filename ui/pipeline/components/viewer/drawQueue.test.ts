import { describe, expect, it } from "vitest";
import { createCanvasPool } from "./canvasPool";
import { createDrawQueue } from "./drawQueue";

const settle = () => new Promise((done) => setTimeout(done, 0));

/** A draw whose end the test decides. */
function pendingDraw(log: number[], pageNumber: number) {
  let finish: () => void = () => {};
  const start = () => {
    log.push(pageNumber);
    return new Promise<void>((done) => (finish = done));
  };
  return { start, finish: () => finish() };
}

describe("createDrawQueue", () => {
  it("runs one draw at a time, the page nearest the focus first, and skips withdrawn draws", async () => {
    const queue = createDrawQueue();
    queue.setFocus(250);
    const started: number[] = [];
    const draws = new Map([248, 253, 250, 251, 249].map((n) => [n, pendingDraw(started, n)]));
    const withdraw = new Map([...draws].map(([n, d]) => [n, queue.enqueue(n, d.start)]));
    await settle();
    expect(started).toEqual([250]);

    withdraw.get(248)!();
    draws.get(250)!.finish();
    await settle();
    expect(started).toEqual([250, 251]);

    // The reader moved on: the focus decides among the draws still waiting.
    queue.setFocus(253);
    draws.get(251)!.finish();
    await settle();
    expect(started).toEqual([250, 251, 253]);
    draws.get(253)!.finish();
    await settle();
    draws.get(249)!.finish();
    await settle();
    expect(started).toEqual([250, 251, 253, 249]);
  });

  it("goes on after a draw that failed", async () => {
    const queue = createDrawQueue();
    const started: number[] = [];
    queue.enqueue(1, () => {
      started.push(1);
      return Promise.reject(new Error("damaged page"));
    });
    queue.enqueue(2, async () => void started.push(2));
    await settle();
    expect(started).toEqual([1, 2]);
  });
});

describe("createCanvasPool", () => {
  it("hands given canvases out again, emptied, and keeps no more than its limit", () => {
    const pool = createCanvasPool(2);
    const taken = [pool.take(), pool.take(), pool.take()];
    expect(new Set(taken).size).toBe(3);
    for (const canvas of taken) {
      canvas.width = 612;
      pool.give(canvas);
    }
    expect(taken.map((canvas) => [canvas.width, canvas.height])).toEqual([
      [0, 0],
      [0, 0],
      [0, 0],
    ]);
    const again = [pool.take(), pool.take(), pool.take()];
    expect(again.filter((canvas) => taken.includes(canvas))).toHaveLength(2);
  });
});
