// Document viewer benchmark: a citation press on a 300-page PDF to a visible highlight box,
// against drawing the cited page alone with pdf.js; the highlight boxes against pdf.js' own
// placement of the quoted text at 100 % and 200 %; and the renderer's peak memory after
// scrolling through every page against viewing page 1 only. Runs in Chromium on a harness page
// built from the interface's own modules. Prints figures; never fails because a goal is missed.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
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
const RUNS = Number(process.env.BENCH_RUNS ?? 15);
const PAGES = Number(process.env.BENCH_PAGES ?? 300);
const CITED_PAGE = Number(process.env.BENCH_CITED_PAGE ?? 250);
const GOALS = { timeRatio: 1.5, deviationPx: 2, memoryRatio: 1.5 };
const ARGS = ["--no-sandbox", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--js-flags=--expose-gc"];
// Column widths whose fitted scale is 1.00 and 1.55 (then three presses of "Zoom in" give 2.00).
const WIDTH_100 = 587;
const WIDTH_155 = 891;
const HEIGHT = 900;

// ------------------------------------------------------------------ harness and server
async function buildHarness(outDir) {
  const vite = await import(pathToFileURL(requireUi.resolve("vite")).href);
  const react = (await import(pathToFileURL(requireUi.resolve("@vitejs/plugin-react")).href)).default;
  const tailwind = (await import(pathToFileURL(requireUi.resolve("@tailwindcss/vite")).href)).default;
  const packages = ["react-dom", "react"];
  await vite.build({
    root: join(here, "harness"),
    logLevel: "error",
    configFile: false,
    plugins: [react(), tailwind()],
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
  const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css", ".pdf": "application/pdf" };
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://x").pathname;
    if (path === "/favicon.ico") {
      response.writeHead(204).end();
      return;
    }
    let file = normalize(join(dir, path === "/" ? "index.html" : path));
    if (!file.startsWith(dir)) file = join(dir, "index.html");
    try {
      const body = readFileSync(file);
      // Every open reads the PDF again, as a new document in the application would.
      response.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream", "Cache-Control": "no-store" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

// ------------------------------------------------------------------ process memory from /proc
/** Chromium's processes started by this script, with their type (browser, renderer, gpu-process …). */
function chromiumProcesses() {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  const ours = new Set([process.pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!ours.has(pid) && ours.has(parent)) {
        ours.add(pid);
        grew = true;
      }
    }
  }
  ours.delete(process.pid);
  const out = [];
  for (const pid of ours) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!cmdline.includes("chrom")) continue;
      const type = /--type=([\w-]+)/.exec(cmdline)?.[1] ?? "browser";
      out.push({ pid, type });
    } catch {
      // ended
    }
  }
  return out;
}

/** Proportional set size in KiB (shared pages divided among their users) of one process. */
function pssKiB(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Pss:\s+(\d+)/m.exec(text)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

/** Whether a process runs a dedicated worker: the renderer of the harness page runs pdf.js' one. */
function runsWorker(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).some((tid) => {
      try {
        return readFileSync(`/proc/${pid}/task/${tid}/comm`, "utf8").startsWith("DedicatedWorker");
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

/**
 * Samples PSS until stopped: the harness page's renderer process, all renderer processes (with
 * Chromium's spare and start-up renderers) and every Chromium process; each figure's peak.
 */
function memorySampler(intervalMs = 50) {
  const peak = { page: 0, renderers: 0, all: 0 };
  const sample = () => {
    let page = 0;
    let renderers = 0;
    let all = 0;
    for (const { pid, type } of chromiumProcesses()) {
      const pss = pssKiB(pid);
      all += pss;
      if (type !== "renderer") continue;
      renderers += pss;
      if (runsWorker(pid)) page = Math.max(page, pss);
    }
    peak.page = Math.max(peak.page, page);
    peak.renderers = Math.max(peak.renderers, renderers);
    peak.all = Math.max(peak.all, all);
  };
  sample();
  const timer = setInterval(sample, intervalMs);
  return {
    stop() {
      clearInterval(timer);
      sample();
      return peak;
    },
  };
}

// ------------------------------------------------------------------ figures
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const p95 = (values) => sorted(values)[Math.min(values.length - 1, Math.ceil(values.length * 0.95) - 1)];
const fmt = (n, digits = 1) => (Number.isFinite(n) ? n.toFixed(digits) : String(n));
const verdict = (ok) => (ok ? "met" : "MISSED");
const mib = (kib) => fmt(kib / 1024, 0);

async function launch(base) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ARGS });
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 }, deviceScaleFactor: 1 });
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  await page.goto(`${base}/`);
  await page.waitForFunction(() => document.body.dataset.ready === "true");
  await page.evaluate(() => window.bench.ready());
  return { browser, page, errors };
}

async function timing({ page, errors }, pdfUrl, quote) {
  const viewer = [];
  const alone = [];
  const phases = { ready: [], scrolled: [], pageDrawn: [] };
  const options = { url: pdfUrl, citation: { quote, page: CITED_PAGE }, columnWidth: WIDTH_100, height: HEIGHT };
  // One of each first, discarded: the renderer's chunk, worker start-up and font loading.
  await page.evaluate((o) => window.bench.open(o), options);
  await page.evaluate(() => window.bench.unmount());
  await page.evaluate(([u, n]) => window.bench.renderAlone(u, n, 1), [pdfUrl, CITED_PAGE]);
  let scale = null;
  for (let run = 0; run < RUNS; run += 1) {
    // Alternate the order so neither side always runs right after the other's garbage.
    const order = run % 2 === 0 ? ["viewer", "alone"] : ["alone", "viewer"];
    for (const side of order) {
      if (side === "viewer") {
        const t = await page.evaluate((o) => window.bench.open(o), options);
        await page.evaluate(() => window.bench.unmount());
        if (t.boxVisible === null) {
          throw new Error(`no visible highlight on p.${CITED_PAGE}: ${JSON.stringify(t)}; page errors: ${errors.join(" | ")}`);
        }
        if (process.env.BENCH_TRACE) process.stderr.write(`viewer run: ${JSON.stringify(t)}\n`);
        viewer.push(t.boxVisible);
        phases.ready.push(t.ready);
        phases.scrolled.push(t.scrolled ?? NaN);
        phases.pageDrawn.push(t.pageDrawn);
        scale = t.scale;
      } else {
        alone.push(await page.evaluate(([u, n, s]) => window.bench.renderAlone(u, n, s), [pdfUrl, CITED_PAGE, scale ?? 1]));
      }
    }
  }
  const sizes = { open: [], sequential: [], parallel: [] };
  for (let run = 0; run < Math.max(3, Math.ceil(RUNS / 3)); run += 1) {
    const one = await page.evaluate((u) => window.bench.readSizes(u, false), pdfUrl);
    const all = await page.evaluate((u) => window.bench.readSizes(u, true), pdfUrl);
    sizes.open.push(one.open, all.open);
    sizes.sequential.push(one.total);
    sizes.parallel.push(all.total);
  }
  return { viewer, alone, phases, scale, sizes };
}

async function placement(page, pdfUrl, quote, lines) {
  const results = [];
  const citation = { quote, page: CITED_PAGE };
  for (const [label, width, presses] of [["100 %", WIDTH_100, 0], ["200 %", WIDTH_155, 3]]) {
    const t = await page.evaluate((o) => window.bench.open(o), { url: pdfUrl, citation, columnWidth: width, height: HEIGHT });
    if (presses > 0) await page.evaluate(([n, p]) => window.bench.zoom("Zoom in", n, p), [presses, CITED_PAGE]);
    const d = await page.evaluate(([u, n, l]) => window.bench.deviation(u, n, l), [pdfUrl, CITED_PAGE, lines]);
    await page.evaluate(() => window.bench.unmount());
    results.push({ label, fitted: t.scale, ...d });
  }
  return results;
}

/** Peak renderer memory of a fresh browser: viewing page 1 only, or scrolling through every page. */
async function memory(base, pdfUrl, scrollAll) {
  const sampler = memorySampler();
  const { browser, page, errors } = await launch(base);
  try {
    await page.evaluate((o) => window.bench.open(o), { url: pdfUrl, citation: null, columnWidth: WIDTH_100, height: HEIGHT });
    let scrolled = null;
    if (scrollAll) scrolled = await page.evaluate((n) => window.bench.scrollThrough(n), PAGES);
    await page.waitForTimeout(1500);
    const canvasPixels = await page.evaluate(() => window.bench.liveCanvasPixels());
    const peak = sampler.stop();
    // What stays after a full collection (the peak also holds garbage not yet collected).
    await page.evaluate(() => globalThis.gc?.());
    await page.waitForTimeout(500);
    const settled = Math.max(0, ...chromiumProcesses().filter((p) => p.type === "renderer" && runsWorker(p.pid)).map((p) => pssKiB(p.pid)));
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const jsHeap = metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0;
    return { peak, settled, jsHeap: jsHeap / 1024, scrolled, canvasPixels, errors };
  } finally {
    sampler.stop();
    await browser.close();
  }
}

function report({ version, time, place, mem1, memAll }) {
  const lines = [];
  const say = (line = "") => lines.push(line);
  let commit = "?";
  try {
    commit = execFileSync("git", ["-C", root, "rev-parse", "--short", "HEAD"], { encoding: "utf8" }).trim();
  } catch {
    // not a checkout
  }
  say(`document viewer benchmark  ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC  commit ${commit}`);
  say(`browser: ${version} (${CHROMIUM}, headless, software rendering), device pixel ratio 1`);
  say(`document: ${PAGES} US-letter pages of Helvetica text (bench/viewer/make_pdf.py), quote of 4 lines on p.${CITED_PAGE}`);
  say(`viewer: PdfPageViewer on the interface's pdf.js renderer module, column ${WIDTH_100} px wide (fitted scale ${fmt(time.scale, 2)}), ${HEIGHT} px high`);
  say("");
  const row = (label, values) => say(`   ${label.padEnd(36)}${fmt(median(values)).padStart(8)} ${fmt(p95(values)).padStart(8)}`);
  const shown = time.viewer.map((v, i) => Math.max(v, time.phases.pageDrawn[i]));
  const ratio = median(time.viewer) / median(time.alone);
  const ratio95 = p95(time.viewer) / p95(time.alone);
  const ratioShown = median(shown) / median(time.alone);
  say(`1. Citation press to a visible highlight box on p.${CITED_PAGE} (${RUNS} runs each, alternating)`);
  say(`   ms                                   median      p95`);
  row("viewer: mount to box in view", time.viewer);
  row("  pages laid out (all sizes read)", time.phases.ready);
  row(`  column scrolled to p.${CITED_PAGE}`, time.phases.scrolled);
  row(`  p.${CITED_PAGE} canvas drawn`, time.phases.pageDrawn);
  row("  box in view over the drawn page", shown);
  row(`pdf.js alone: open, draw p.${CITED_PAGE}`, time.alone);
  say(`   ratio viewer / alone (box in view)   ${fmt(ratio, 2).padStart(7)}x ${fmt(ratio95, 2).padStart(7)}x   goal <= ${GOALS.timeRatio}x (median): ${verdict(ratio <= GOALS.timeRatio)}`);
  say(`   ratio, box over the drawn page       ${fmt(ratioShown, 2).padStart(7)}x ${" ".repeat(8)}   goal <= ${GOALS.timeRatio}x (median): ${verdict(ratioShown <= GOALS.timeRatio)}`);
  say("   (both open the PDF from the local server and share the renderer's one pdf.js worker;");
  say("    'alone' ends at the first frame after its draw, the viewer at the first frame with the box in view)");
  say(`   start-up work apart: open the PDF ${fmt(median(time.sizes.open))} ms; open and read all ${PAGES} page sizes one`);
  say(`   after another ${fmt(median(time.sizes.sequential))} ms, all requests at once ${fmt(median(time.sizes.parallel))} ms (medians)`);
  say("");
  say("2. Highlight boxes against pdf.js' placement of the quoted lines (transform x viewport, CSS px)");
  for (const p of place) {
    const ok = p.largest <= GOALS.deviationPx && p.boxes === p.items;
    say(`   ${p.label} (scale ${fmt(p.scale, 2)}): ${p.boxes} boxes for ${p.items} lines, largest edge deviation ${fmt(p.largest, 2)} px — ${verdict(ok)} (<= ${GOALS.deviationPx} px); ink of each line within ${fmt(p.ink, 2)} px of its box's left and right edges`);
  }
  say("");
  const r = memAll.peak.page / mem1.peak.page;
  say("3. Peak memory, fresh browser each: viewing p.1 only against scrolling through every page");
  say("   (PSS from /proc/PID/smaps_rollup, sampled every 50 ms. 'page renderer' is the renderer process of the");
  say("    harness page (the one running pdf.js' worker thread): it holds the DOM, both JS heaps and, under");
  say("    software rendering, the canvases' pixels. 'renderers' adds Chromium's spare and start-up renderers,");
  say("    'all' the browser, GPU and utility processes. CDP's JS heap figures leave canvas pixels out.)");
  say(`   MiB (peaks)                  page renderer   renderers   all Chromium   canvas pixels at the end`);
  say(`   p.1 only                     ${mib(mem1.peak.page).padStart(10)} ${mib(mem1.peak.renderers).padStart(11)} ${mib(mem1.peak.all).padStart(14)}   ${String(mem1.canvasPixels).padStart(12)}`);
  say(`   every page scrolled          ${mib(memAll.peak.page).padStart(10)} ${mib(memAll.peak.renderers).padStart(11)} ${mib(memAll.peak.all).padStart(14)}   ${String(memAll.canvasPixels).padStart(12)}`);
  say(`   ratio                        ${fmt(r, 2).padStart(9)}x ${fmt(memAll.peak.renderers / mem1.peak.renderers, 2).padStart(10)}x ${fmt(memAll.peak.all / mem1.peak.all, 2).padStart(13)}x   goal <= ${GOALS.memoryRatio}x (page renderer): ${verdict(r <= GOALS.memoryRatio)}`);
  say(`   after a full garbage collection: page renderer ${mib(mem1.settled)} / ${mib(memAll.settled)} MiB, of it the page's JS heap ${mib(mem1.jsHeap)} / ${mib(memAll.jsHeap)} MiB`);
  if (memAll.scrolled?.missed) say(`   !! ${memAll.scrolled.missed} pages did not draw within 10 s while scrolling`);
  return lines.join("\n");
}

async function main() {
  const outDir = mkdtempSync(join(tmpdir(), "merid-viewer-bench-"));
  let server;
  try {
    process.stderr.write("bench: writing the PDF and building the harness\n");
    const meta = JSON.parse(execFileSync("python3", [join(here, "make_pdf.py"), join(tmpdir(), `${outDir.split("/").pop()}.pdf`), String(PAGES), String(CITED_PAGE)], { encoding: "utf8" }));
    await buildHarness(outDir);
    writeFileSync(join(outDir, "bench.pdf"), readFileSync(join(tmpdir(), `${outDir.split("/").pop()}.pdf`)));
    rmSync(join(tmpdir(), `${outDir.split("/").pop()}.pdf`), { force: true });
    server = await serve(outDir);
    const base = `http://127.0.0.1:${server.address().port}`;
    const pdfUrl = `${base}/bench.pdf`;
    const quote = meta.lines.join(" ");

    const { browser, page, errors } = await launch(base);
    let time;
    let place;
    const version = `Chromium ${browser.version()}`;
    try {
      process.stderr.write(`bench: citation press and draw of p.${CITED_PAGE}, ${RUNS} runs each\n`);
      time = await timing({ page, errors }, pdfUrl, quote);
      process.stderr.write("bench: highlight placement at 100 % and 200 %\n");
      place = await placement(page, pdfUrl, quote, meta.lines);
    } finally {
      await browser.close();
    }
    process.stderr.write("bench: memory, p.1 only\n");
    const mem1 = await memory(base, pdfUrl, false);
    process.stderr.write(`bench: memory, scrolling through ${PAGES} pages\n`);
    const memAll = await memory(base, pdfUrl, true);
    const text = report({ version, time, place, mem1, memAll });
    console.log(text);
    for (const error of [...errors, ...mem1.errors, ...memAll.errors]) console.log(`!! page error: ${error}`);
    const out = join(root, "bench/results");
    mkdirSync(out, { recursive: true });
    const file = `viewer-${new Date().toISOString().slice(0, 10)}.txt`;
    writeFileSync(join(out, file), `${text}\n`);
    process.stderr.write(`bench: figures written to bench/results/${file}\n`);
  } finally {
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
