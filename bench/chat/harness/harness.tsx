// Benchmark harness page: the interface's own stream reader and streaming answer, plus the
// baselines they are compared with, exposed on `window.bench` for bench.mjs to drive.
import { createParser } from "eventsource-parser";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import Markdown from "react-markdown";
import { StreamingAnswer } from "../../../ui/chat/components/StreamingAnswer";
import { remarkPlugins } from "../../../ui/chat/components/markdown";
import { SseReader } from "../../../ui/chat/utils/sseReader";

const CHUNK = 64 * 1024;

function chunksOf(bytes: Uint8Array): Uint8Array[] {
  const out: Uint8Array[] = [];
  for (let i = 0; i < bytes.length; i += CHUNK)
    out.push(bytes.subarray(i, i + CHUNK));
  return out;
}

/** Milliseconds for our reader to frame every block of the chunks. */
function timeOurs(chunks: Uint8Array[]): { ms: number; blocks: number } {
  let blocks = 0;
  const start = performance.now();
  const reader = new SseReader(() => {
    blocks += 1;
  });
  for (const chunk of chunks) reader.push(chunk);
  reader.end();
  return { ms: performance.now() - start, blocks };
}

/** The same bytes through eventsource-parser, decoded the same streaming way. */
function timeBaseline(chunks: Uint8Array[]): { ms: number; blocks: number } {
  let blocks = 0;
  const start = performance.now();
  const decoder = new TextDecoder();
  const parser = createParser({
    onEvent: () => {
      blocks += 1;
    },
  });
  for (const chunk of chunks)
    parser.feed(decoder.decode(chunk, { stream: true }));
  return { ms: performance.now() - start, blocks };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** `repeat` readings per sample make short inputs long enough to time. */
function readerRuns(text: string, runs: number, repeat = 1) {
  const chunks = chunksOf(new TextEncoder().encode(text));
  const ours: number[] = [];
  const base: number[] = [];
  let blocks = [0, 0];
  for (let i = 0; i < runs; i += 1) {
    // Alternate the order so neither side always runs on a heap the other just filled.
    const timed = (f: typeof timeOurs) => {
      let ms = 0;
      let blocks = 0;
      for (let r = 0; r < repeat; r += 1) {
        const one = f(chunks);
        ms += one.ms;
        blocks = one.blocks;
      }
      return { ms: ms / repeat, blocks };
    };
    const a = i % 2 === 0 ? timed(timeOurs) : null;
    const b = timed(timeBaseline);
    const a2 = a ?? timed(timeOurs);
    ours.push(a2.ms);
    base.push(b.ms);
    blocks = [a2.blocks, b.blocks];
  }
  return {
    ours: median(ours),
    baseline: median(base),
    oursMin: Math.min(...ours),
    baselineMin: Math.min(...base),
    blocks,
  };
}

const nextTask = () =>
  new Promise<void>((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });

/** Draws the answer token by token, each token in its own task; gives each token's time. */
async function streamRuns(
  tokens: string[],
  mode: "ours" | "whole",
  every: number,
) {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  const times: { index: number; ms: number; at: number }[] = [];
  let text = "";
  for (let i = 0; i < tokens.length; i += 1) {
    text += tokens[i];
    if (mode === "whole" && i % every !== 0 && i !== tokens.length - 1)
      continue;
    await nextTask();
    const start = performance.now();
    flushSync(() =>
      root.render(
        mode === "ours" ? (
          <StreamingAnswer text={text} />
        ) : (
          <Markdown remarkPlugins={remarkPlugins}>{text}</Markdown>
        ),
      ),
    );
    times.push({ index: i + 1, ms: performance.now() - start, at: start });
  }
  await nextTask();
  root.unmount();
  host.remove();
  return times;
}

declare global {
  interface Window {
    bench: {
      reader: typeof readerRuns;
      stream: typeof streamRuns;
      longTasks: () => { start: number; duration: number }[];
    };
  }
}

const longTasks: { start: number; duration: number }[] = [];
try {
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      longTasks.push({ start: entry.startTime, duration: entry.duration });
    }
  }).observe({ type: "longtask", buffered: true });
} catch {
  // long-task timing is not available in this browser
}

// Warm-up: the first Markdown render compiles the parser; it is not part of any token's cost.
{
  const host = document.createElement("div");
  const warm = createRoot(host);
  flushSync(() =>
    warm.render(
      <Markdown remarkPlugins={remarkPlugins}>
        {"# a\n\n- b\n\n| c |\n|---|\n| d |"}
      </Markdown>,
    ),
  );
  warm.unmount();
}

window.bench = {
  reader: readerRuns,
  stream: streamRuns,
  longTasks: () => [...longTasks],
};
document.getElementById("root")!.textContent = "ready";
