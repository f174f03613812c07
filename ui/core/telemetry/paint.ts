import { nowMs, recordPerf } from "./perf";

let shellStart: number | null = null;

/** Takes the start time of the shell paint; call once before the first render. */
export function markShellStart(): void {
  shellStart = nowMs();
}

/** Calls `done` after two animation frames; the returned function cancels it. */
export function afterTwoFrames(done: () => void): () => void {
  if (typeof requestAnimationFrame !== "function") {
    const timer = setTimeout(done, 0);
    return () => clearTimeout(timer);
  }
  let second = 0;
  const first = requestAnimationFrame(() => {
    second = requestAnimationFrame(done);
  });
  return () => {
    cancelAnimationFrame(first);
    if (second) cancelAnimationFrame(second);
  };
}

/** Records "app.shell_paint" two frames after the first render was requested. */
export function reportShellPaint(): void {
  const start = shellStart;
  if (start === null) return;
  shellStart = null;
  afterTwoFrames(() => recordPerf("app.shell_paint", start, undefined, { always: true }));
}
