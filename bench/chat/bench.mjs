// Chat benchmark: the interface's stream reader against eventsource-parser on the same bytes, its
// cost on single very large events, and the work per token of the streaming answer against
// re-rendering the whole text with react-markdown per token. Runs in Chromium on a harness page
// built from the interface's own modules. Prints figures; never fails because a goal is missed.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const root = resolve(here, "../..");
const ui = join(root, "ui");
const requireUi = createRequire(join(ui, "package.json"));
const { chromium } = requireUi("playwright-core");
const CHROMIUM = process.env.BENCH_CHROMIUM ?? "/usr/bin/chromium";
const RUNS = Number(process.env.BENCH_RUNS ?? 7);
const TOKENS = Number(process.env.BENCH_TOKENS ?? 4200);
const GOALS = { doubling: 2.2, tokenRatio: 1.5, markdownWork: 10, longTaskMs: 50 };

// ------------------------------------------------------------------ build the harness page
async function buildHarness(outDir) {
  const vite = await import(pathToFileURL(requireUi.resolve("vite")).href);
  const react = (await import(pathToFileURL(requireUi.resolve("@vitejs/plugin-react")).href)).default;
  const packages = ["react-dom", "react", "react-markdown", "remark-gfm", "eventsource-parser", "zustand"];
  await vite.build({
    root: join(here, "harness"),
    logLevel: "error",
    configFile: false,
    plugins: [react()],
    resolve: {
      alias: packages.map((name) => ({
        find: new RegExp(`^${name}(/.*)?$`),
        replacement: `${join(ui, "node_modules", name)}$1`,
      })),
    },
    build: { outDir, emptyOutDir: true, target: "es2022", minify: true },
  });
}

function serve(dir) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://x").pathname;
    let file = normalize(join(dir, path === "/" ? "index.html" : path));
    if (!file.startsWith(dir)) file = join(dir, "index.html");
    try {
      const body = readFileSync(file);
      // Cross-origin isolation gives performance.now() its fine resolution.
      response.writeHead(200, {
        "Content-Type": types[extname(file)] ?? "application/octet-stream",
        "Cross-Origin-Opener-Policy": "same-origin",
        "Cross-Origin-Embedder-Policy": "require-corp",
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

// ------------------------------------------------------------------ synthetic inputs
const WORDS = "the plaintiff testified that scaffold plank shifted when he stepped onto it at the third floor landing while carrying conduit foreman had not inspected planking before shift".split(" ");

function word(i) {
  return WORDS[(i * 7919) % WORDS.length];
}

/** About `bytes` of a realistic answer stream: status, route, many tokens, a large done record. */
function eventStream(bytes) {
  const parts = ['event: status\ndata: {"stage":"assembling_context"}\n\n', 'event: route\ndata: {"route":"r","provider":"p","model":"m"}\n\n'];
  let size = 0;
  let i = 0;
  while (size < bytes) {
    const text = i % 40 === 0 ? `\\n\\n[Doc #${i % 300} ch.${i % 9} p.${i % 40}] ` : `${word(i)} é§ `;
    const block = `event: token\ndata: {"text":"${text}"}\n\n`;
    parts.push(block);
    size += block.length;
    i += 1;
  }
  return parts.join("");
}

function singleEvent(mib) {
  const filler = "x".repeat(1024 * 1024 * mib);
  return `event: done\ndata: {"full_text":"${filler}"}\n\n`;
}

/** A Markdown answer in tokens of a word or two: paragraphs, lists, a table and code fences. */
function answerTokens(count) {
  const tokens = [];
  let i = 0;
  while (tokens.length < count) {
    const section = Math.floor(tokens.length / 120) % 6;
    if (tokens.length % 120 === 0) {
      if (section === 0) tokens.push("\n\n## Findings\n\n");
      else if (section === 1) tokens.push("\n\n- ");
      else if (section === 2) tokens.push("\n\n```text\n");
      else if (section === 3) tokens.push("\n\n| Document | Finding |\n|---|---|\n| ");
      else tokens.push("\n\n");
    }
    const inList = section === 1 && tokens.length % 12 === 0;
    const inTable = section === 3 && tokens.length % 10 === 0;
    let token = ` ${word(i)}`;
    if (i % 17 === 0) token += ` [Doc #${i % 90} p.${i % 30}]`;
    if (i % 23 === 0) token += ` **${word(i + 1)}**`;
    if (inList) token += "\n- ";
    if (inTable) token += " |\n| ";
    if (section === 2 && tokens.length % 120 === 119) token += "\n```";
    if (tokens.length % 30 === 29 && section !== 2 && section !== 3) token += ".\n\n";
    tokens.push(token);
    i += 1;
  }
  return tokens;
}

// ------------------------------------------------------------------ run
const fmt = (n, digits = 1) => n.toFixed(digits);
const verdict = (ok) => (ok ? "meets goal" : "MISSES goal");

async function main() {
  const outDir = mkdtempSync(join(tmpdir(), "merid-chat-bench-"));
  let server;
  let browser;
  try {
    await buildHarness(outDir);
    server = await serve(outDir);
    browser = await chromium.launch({ executablePath: CHROMIUM, args: ["--no-sandbox", "--headless", "--js-flags=--expose-gc"] });
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => document.body.textContent?.includes("ready"));

    console.log("Chat benchmark (Chromium, median of runs; 64 KiB network chunks)\n");
    console.log("1. Single events of 2, 4 and 8 MiB");
    await page.evaluate(() => globalThis.gc?.());
    const single = {};
    for (const mib of [2, 4, 8]) {
      single[mib] = await page.evaluate(([text, runs]) => window.bench.reader(text, runs, 16), [singleEvent(mib), RUNS * 3]);
      console.log(`   ${mib} MiB: ours ${fmt(single[mib].oursMin, 2)} ms · eventsource-parser ${fmt(single[mib].baselineMin, 2)} ms (per reading; fastest of ${RUNS * 3} samples of 16 readings)`);
    }
    const d1 = single[4].oursMin / single[2].oursMin;
    const d2 = single[8].oursMin / single[4].oursMin;
    console.log(`   doubling 2→4 MiB ${fmt(d1, 2)}×, 4→8 MiB ${fmt(d2, 2)}× — ${verdict(Math.max(d1, d2) <= GOALS.doubling)} (each ≤ ${GOALS.doubling}×)`);

    console.log("\n2. Stream reader on a 10 MB answer stream, against eventsource-parser on the same bytes");
    const stream = eventStream(10 * 1000 * 1000);
    const reader = await page.evaluate(([text, runs]) => window.bench.reader(text, runs), [stream, RUNS]);
    const ratio = reader.ours / reader.baseline;
    console.log(`   ours ${fmt(reader.ours)} ms · eventsource-parser ${fmt(reader.baseline)} ms · ratio ${fmt(ratio, 2)}× (${reader.blocks[0]} / ${reader.blocks[1]} events)`);

    console.log(`\n3. Streaming answer of ${TOKENS} tokens, one task per token`);
    const tokens = answerTokens(TOKENS);
    await page.evaluate(() => globalThis.gc?.());
    const ours = await page.evaluate((t) => window.bench.stream(t, "ours", 1), tokens);
    // Long tasks that overlap a token's task (not the harness's own hand-over of the token list).
    const first = ours[0].at;
    const last = ours[ours.length - 1].at + ours[ours.length - 1].ms;
    const longTasks = (await page.evaluate(() => window.bench.longTasks()))
      .filter((t) => t.start + t.duration >= first && t.start <= last)
      .filter((t) => ours.some((x) => x.at < t.start + t.duration && x.at + x.ms > t.start))
      .map((t) => {
        const token = ours.find((x) => x.at < t.start + t.duration && x.at + x.ms > t.start);
        return { duration: t.duration, token: token.index, tokenMs: token.ms };
      });
    const around = (n) => {
      const window_ = ours.filter((x) => x.index >= n - 25 && x.index <= n + 25).map((x) => x.ms).sort((a, b) => a - b);
      return window_[Math.floor(window_.length / 2)];
    };
    const t50 = around(50);
    const t4000 = around(4000);
    const oursTotal = ours.reduce((sum, x) => sum + x.ms, 0);
    const oursMax = Math.max(...ours.map((x) => x.ms));
    console.log(`   per token: near token 50 ${fmt(t50, 3)} ms · near token 4000 ${fmt(t4000, 3)} ms · ratio ${fmt(t4000 / t50, 2)}× — ${verdict(t4000 / t50 <= GOALS.tokenRatio)} (≤ ${GOALS.tokenRatio}×)`);
    const every = Number(process.env.BENCH_WHOLE_EVERY ?? 20);
    const whole = await page.evaluate(([t, e]) => window.bench.stream(t, "whole", e), [tokens, every]);
    // The whole-text baseline is measured on every `every`-th token; the sum is scaled up to all tokens.
    const wholeTotal = (whole.reduce((sum, x) => sum + x.ms, 0) * tokens.length) / whole.length;
    const work = wholeTotal / oursTotal;
    console.log(`   total Markdown work: ours ${fmt(oursTotal)} ms · whole text per token ${fmt(wholeTotal)} ms (sampled every ${every}th token, scaled) · ${fmt(work, 1)}× less — ${verdict(work >= GOALS.markdownWork)} (≥ ${GOALS.markdownWork}×)`);
    const overBudget = longTasks.filter((t) => t.duration > GOALS.longTaskMs);
    const listed = overBudget.map((t) => `${fmt(t.duration, 0)} ms at token ${t.token}, of which rendering ${fmt(t.tokenMs, 1)} ms`);
    console.log(`   longest token render ${fmt(oursMax, 2)} ms · main-thread tasks over ${GOALS.longTaskMs} ms during tokens: ${overBudget.length}${listed.length ? ` (${listed.join("; ")})` : ""} — ${verdict(overBudget.length === 0 && oursMax <= GOALS.longTaskMs)}`);
  } finally {
    await browser?.close();
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
