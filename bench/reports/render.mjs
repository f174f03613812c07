// The Chromium half of the reports benchmark (bench/reports/run hands it a real run answer):
// the built interface's Reports page rendering the run, against a plain table of the same cells
// inserted into the same page; and its CSV built by the interface's own code against papaparse's
// `unparse` of the same table. Prints figures; never fails because a goal is missed.
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { ME, serveDist, unsignedJwt } from "../lib/browser.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const root = resolve(here, "../..");
const dist = resolve(root, "dist");
const uiRequire = createRequire(join(root, "ui/package.json"));
const { chromium } = uiRequire("playwright-core");
const { build } = await import(uiRequire.resolve("vite"));

const RUNS = Number(process.env.BENCH_RUNS ?? 10);
const CHROMIUM = process.env.BENCH_CHROMIUM ?? "/usr/bin/chromium";
const material = JSON.parse(readFileSync(process.argv[2], "utf8"));
const { template, run } = material;

if (!existsSync(join(dist, "index.html"))) {
  console.error(
    "bench: dist/index.html is missing; build the interface first (cd ui && npm run build)",
  );
  process.exit(1);
}

// The interface's table and CSV code and papaparse, bundled for the page.
async function csvBundle() {
  const out = await build({
    root: join(root, "ui"),
    configFile: false,
    logLevel: "silent",
    resolve: { alias: { papaparse: uiRequire.resolve("papaparse") } },
    build: {
      write: false,
      minify: true,
      lib: {
        entry: join(here, "csv-entry.ts"),
        formats: ["iife"],
        name: "__csvBench",
        fileName: () => "csv.js",
      },
    },
  });
  const output = (Array.isArray(out) ? out[0] : out).output;
  return output.find((chunk) => chunk.type === "chunk").code;
}

function pageProbe(session) {
  localStorage.setItem("tarsel_session", JSON.stringify(session));
  const probe = { arrival: null, painted: null, rows: 0 };
  window.__reportProbe = probe;
  const original = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const response = await original(input, init);
    const url =
      typeof input === "string"
        ? input
        : input instanceof URL
          ? input.href
          : input.url;
    if (url.includes("/run")) {
      const text = await response.text();
      probe.arrival = performance.now();
      response.json = async () => JSON.parse(text);
    }
    return response;
  };
  const observer = new MutationObserver(() => {
    if (probe.arrival === null || probe.painted !== null) return;
    const rows = document.querySelectorAll(
      "table.report-table tbody tr",
    ).length;
    if (rows < probe.rows) return;
    observer.disconnect();
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        probe.painted = performance.now();
      }),
    );
  });
  window.__watchRows = (n) => {
    probe.rows = n;
    observer.observe(document, { childList: true, subtree: true });
  };
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) =>
    sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return { median: at(0.5), p95: at(0.95) };
}

const settle = (page) =>
  page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => setTimeout(done, 30)),
        ),
      ),
  );

async function taskMs(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return 1000 * metrics.find((m) => m.name === "TaskDuration").value;
}

const server = await serveDist(dist);
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: CHROMIUM,
  args: [
    "--no-sandbox",
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
  ],
});
try {
  const context = await browser.newContext({
    baseURL: base,
    viewport: { width: 1400, height: 900 },
    serviceWorkers: "block",
  });
  const session = {
    access_token: unsignedJwt({
      sub: "1",
      exp: Math.floor(Date.now() / 1000) + 3600,
    }),
    refresh_token: "bench",
    token_type: "bearer",
  };
  await context.addInitScript(pageProbe, session);
  const runBody = JSON.stringify(run);
  await context.route("**/api/**", (route) => {
    const url = new URL(route.request().url());
    const json = (body, status = 200) =>
      route.fulfill({ status, contentType: "application/json", body });
    if (url.pathname === "/api/reports")
      return json(JSON.stringify([template]));
    if (url.pathname === `/api/reports/${template.id}/run`)
      return json(runBody);
    if (url.pathname === "/api/auth/me") return json(JSON.stringify(ME));
    if (url.pathname === "/api/me/prefs") return json("{}");
    if (url.pathname === "/api/telemetry/perf")
      return route.fulfill({ status: 202, body: "" });
    if (url.pathname === "/api/cases")
      return json(JSON.stringify({ cases: [] }));
    return json(JSON.stringify({ detail: "Not in the benchmark" }), 404);
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const n = run.rows.length;

  const ours = [];
  const oursTask = [];
  for (let i = 0; i <= RUNS; i++) {
    await page.goto("/reports");
    await page
      .getByRole("button", {
        name: new RegExp(template.title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")),
      })
      .first()
      .click();
    await page.getByRole("button", { name: "Run report" }).waitFor();
    await settle(page);
    await page.evaluate((rows) => window.__watchRows(rows), n);
    const before = await taskMs(cdp);
    await page.getByRole("button", { name: "Run report" }).click();
    await page.waitForFunction(
      () => window.__reportProbe.painted !== null,
      null,
      { timeout: 120_000 },
    );
    await settle(page);
    const task = (await taskMs(cdp)) - before;
    const ms = await page.evaluate(
      () => window.__reportProbe.painted - window.__reportProbe.arrival,
    );
    if (i > 0) {
      ours.push(ms);
      oursTask.push(task);
    }
  }
  const rendered = await page.locator("table.report-table tbody tr").count();

  // The plain tables, inserted into the same page (its styles apply): the very markup the page
  // drew, as static HTML (what the framework adds is the difference), and the cell texts alone.
  const drawn = await page.locator("table.report-table").evaluate((t) => t.outerHTML);
  const cells = run.rows.map((row) =>
    template.columns.map((c) => {
      const cell = row.cells[c.key];
      return !cell || cell.missing ? "—" : (cell.display ?? "");
    }),
  );
  const textOnly = await page.evaluate(
    ({ headers, cells }) => {
      const esc = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");
      return (
        `<table class="report-table w-full border-collapse text-left text-[13px]"><thead><tr>` +
        headers.map((h) => `<th>${esc(h)}</th>`).join("") +
        `</tr></thead><tbody>` +
        cells.map((r) => `<tr>${r.map((v) => `<td>${esc(v)}</td>`).join("")}</tr>`).join("") +
        `</tbody></table>`
      );
    },
    { headers: template.columns.map((c) => c.label), cells },
  );
  const insertStatic = async (html) => {
    const times = [];
    const tasks = [];
    for (let i = 0; i <= RUNS; i++) {
      await settle(page);
      const before = await taskMs(cdp);
      const ms = await page.evaluate(
        (html) =>
          new Promise((done) => {
            const t0 = performance.now();
            document.getElementById("plain-table")?.remove();
            const host = document.createElement("div");
            host.id = "plain-table";
            document.body.appendChild(host);
            host.innerHTML = html;
            requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
          }),
        html,
      );
      await settle(page);
      const task = (await taskMs(cdp)) - before;
      if (i > 0) {
        times.push(ms);
        tasks.push(task);
      }
    }
    await page.evaluate(() => document.getElementById("plain-table")?.remove());
    return { times, tasks };
  };
  const same = await insertStatic(drawn);
  const bare = await insertStatic(textOnly);

  // CSV: the interface's builder against papaparse, each over the same run, in the page.
  await page.addScriptTag({ content: await csvBundle() });
  const csv = await page.evaluate(
    ({ template, run, runs }) => {
      const { reportTable, toCsv, CSV_BOM, Papa } = window.__csvBench;
      const time = (fn) => {
        const out = [];
        for (let i = 0; i <= runs * 2; i++) {
          const t0 = performance.now();
          fn();
          if (i > 0) out.push(performance.now() - t0);
        }
        out.sort((a, b) => a - b);
        return out[Math.floor(out.length / 2)];
      };
      const ourText = toCsv(reportTable(template, run));
      const theirText =
        CSV_BOM +
        Papa.unparse(
          {
            fields: template.columns.map((c) => c.label),
            data: reportTable(template, run).rows,
          },
          { escapeFormulae: true, newline: "\n" },
        );
      return {
        ours: time(() => toCsv(reportTable(template, run))),
        papa: time(() => {
          const table = reportTable(template, run);
          return (
            CSV_BOM +
            Papa.unparse(
              { fields: table.headers, data: table.rows },
              { escapeFormulae: true, newline: "\n" },
            )
          );
        }),
        bytes: ourText.length,
        papaBytes: theirText.length,
      };
    },
    { template, run, runs: RUNS },
  );

  const o = stats(ours);
  const p = stats(same.times);
  const ot = stats(oursTask);
  const pt = stats(same.tasks);
  const b = stats(bare.times);
  const line = (label, a, b, goal) =>
    `  ${label.padEnd(50)} ${a.toFixed(1).padStart(8)} ms  vs ${b.toFixed(1).padStart(8)} ms  ${(a / b).toFixed(2)}x` +
    (goal ? `  ${a / b <= goal ? "met" : "missed"} (goal <= ${goal}x)` : "");
  console.log(
    `Chromium ${browser.version()}: "${template.title}", ${n} rows (${rendered} drawn), ${template.columns.length} columns, median of ${RUNS}`,
  );
  console.log(line("run answer in -> table drawn (vs the same HTML)", o.median, p.median, 1.5));
  console.log(line("  p95", o.p95, p.p95, 1.5));
  console.log(line("main-thread task time (vs the same HTML)", ot.median, pt.median, 1.5));
  console.log(line("  (the cell texts alone as a table)", o.median, b.median));
  console.log(line(`CSV built (vs papaparse unparse), ${csv.bytes} chars`, csv.ours, csv.papa, 1.0));
  if (csv.bytes !== csv.papaBytes) {
    console.log(`  (papaparse's text is ${csv.papaBytes} chars: it quotes differently)`);
  }
  await context.close();
} finally {
  await browser.close();
  server.close();
}
