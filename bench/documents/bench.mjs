// Documents tab benchmark: the built interface in Chromium with a synthetic case of 200 and of
// 2,000 documents served in place of GET /api/cases/{id}. Prints figures; never fails on a goal.
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { ME, runBrowserBench, unsignedJwt } from "../lib/browser.mjs";
import { syntheticCase, syntheticDocuments } from "./documents.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const root = resolve(here, "../..");
const dist = resolve(root, "dist");
const { chromium } = createRequire(join(root, "ui/package.json"))("playwright-core");

const RUNS = Number(process.env.BENCH_RUNS ?? 20);
const SIZES = (process.env.BENCH_SIZES ?? "200,2000").split(",").map(Number);
const VIEWS = (process.env.BENCH_VIEWS ?? "folders,list").split(",");
const CHROMIUM = process.env.BENCH_CHROMIUM ?? "/usr/bin/chromium";
const KEY = process.env.BENCH_KEY ?? "a";
const GOALS = { ratio: 10, longTask: 50 };
const CASE_ID = 1;
const SEARCH_PLACEHOLDER = "Search documents by name, type, or ID…";
const VIEW_LABEL = { folders: "folders", list: "table", timeline: "timeline" };

if (!existsSync(join(dist, "index.html"))) {
  console.error("bench: dist/index.html is missing; build the interface first (cd ui && npm run build)");
  process.exit(1);
}

// ------------------------------------------------------------------ the built interface

// Runs in the page before the application: a signed-in session, and every long task (≥ 50 ms,
// as Chromium reports them) with its start, so each input can claim the ones it caused.
function pageProbe(session) {
  localStorage.setItem("tarsel_session", JSON.stringify(session));
  const longTasks = [];
  window.__longTasks = longTasks;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
}

/**
 * The reads the case page makes besides the case record, each with the empty shape the service
 * answers for a case with no such data yet. Keyed by path below `/api/`, with `{id}` for the case.
 */
function caseReads(documents) {
  const c = `cases/${CASE_ID}`;
  const p = `pipeline/case/${CASE_ID}`;
  const complete = documents.filter((d) => d.operational_state === "complete").length;
  return {
    // The case rail and the caption cache read the case list.
    cases: {
      cases: [
        {
          id: CASE_ID,
          case_caption: "RIVERA v. Metro Builders LLC",
          claimant_name: "Luis Rivera",
          nyscef_index_number: "151234/2022",
          court: "Supreme Court of the State of New York, County of Kings",
          county: "Kings",
          operating_entity: "Metro Builders LLC",
          accident_date: "2021-06-14",
          doc_count: documents.length,
          docket_entry_count: 0,
          last_docket_count: 0,
          defense_firm: "Castellano Brandt Kessler LLP",
        },
      ],
    },
    [`${c}/assignments`]: [],
    [`${c}/assignable-users`]: [],
    [`${c}/coverages`]: [],
    [`${c}/new-since-briefing`]: { has_briefing: false, count: 0, since: null },
    [`${p}/integrity`]: {
      received: documents.length,
      processed: complete,
      processing: 0,
      failed: 0,
      unaccounted: 0,
      junk: 0,
      dismissed: 0,
      skipped: 0,
      last_activity: "2025-05-01T12:00:00Z",
    },
    [`${p}/integrity/breakdown`]: {
      non_text: { total: 0, photographs: 0, media: 0 },
      no_text_found: 0,
      blank: 0,
      no_text_recoverable: 0,
      file_ingestion: { text_extracted: complete, failed: 0, processing: 0, unaccounted: 0 },
      intelligence: { failed: 0 },
      recovery: { retryable: 0 },
    },
    [`${p}/failures`]: { failures: [], skips: [], junk: [], dismissed: [] },
  };
}

/** Requests no route answered, as "METHOD /path" → count; printed with the figures. */
const unanswered = new Map();

async function openContext(browser, base, size) {
  const documents = syntheticDocuments(size);
  const caseBody = JSON.stringify(syntheticCase(documents));
  const reads = Object.fromEntries(
    Object.entries(caseReads(documents)).map(([path, body]) => [`/api/${path}`, JSON.stringify(body)]),
  );
  const context = await browser.newContext({
    baseURL: base,
    viewport: { width: 1400, height: 900 },
    serviceWorkers: "block",
  });
  const session = {
    access_token: unsignedJwt({ sub: "1", exp: Math.floor(Date.now() / 1000) + 3600 }),
    refresh_token: "bench",
    token_type: "bearer",
  };
  await context.addInitScript(pageProbe, session);
  await context.route("**/api/**", (route) => {
    const request = route.request();
    const url = new URL(request.url());
    const json = (body, status = 200) =>
      route.fulfill({ status, contentType: "application/json", body });
    const path = url.pathname;
    if (request.method() === "GET") {
      if (path === `/api/cases/${CASE_ID}`) return json(caseBody);
      if (path === "/api/auth/me") return json(JSON.stringify(ME));
      if (path === "/api/me/prefs") return json("{}");
      if (Object.hasOwn(reads, path)) return json(reads[path]);
    }
    if (path === "/api/telemetry/perf") return route.fulfill({ status: 202, body: "" });
    const key = `${request.method()} ${path}`;
    if (!unanswered.has(key)) process.stderr.write(`bench: unanswered request ${key}${url.search}\n`);
    unanswered.set(key, (unanswered.get(key) ?? 0) + 1);
    return json(JSON.stringify({ detail: "Not in the benchmark" }), 404);
  });
  return context;
}

// ------------------------------------------------------------------ measuring
const settle = (page) =>
  page.evaluate(
    () =>
      new Promise((done) =>
        requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 30))),
      ),
  );

async function taskMs(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return 1000 * metrics.find((m) => m.name === "TaskDuration").value;
}

/**
 * Main-thread task time (ms) spent between before and after `action`, once the page shows its
 * outcome (`done`, polled in the page every frame; the router renders a search as a transition,
 * so a frame can be drawn before the rows are in) and that frame is drawn; and the longest task
 * that started in that window (0 when none reached 50 ms).
 */
async function measure(page, cdp, action, done = null) {
  await settle(page);
  const mark = await page.evaluate(() => performance.now());
  const before = await taskMs(cdp);
  await action();
  if (done) await page.waitForFunction(done.fn, done.arg, { polling: "raf", timeout: 60_000 });
  await settle(page);
  const ms = (await taskMs(cdp)) - before;
  const longest = await page.evaluate(
    (from) => Math.max(0, ...window.__longTasks.filter((t) => t.start >= from).map((t) => t.duration)),
    mark,
  );
  return { ms, longest };
}

/**
 * True in the page once the view shows the outcome: the "<n> of <total>" status while searching
 * (none after clearing), and a number of rows that has not changed for five frames (long lists
 * enter a slice per frame; the table adds slices only as its end nears the visible area).
 */
function viewShows({ view, searching }) {
  const status = [...document.querySelectorAll('[role="status"]')].some((e) =>
    / of \d+$/.test(e.textContent ?? ""),
  );
  const shown = document.querySelectorAll(
    view === "list" ? "table tbody tr" : "[data-document-row]",
  ).length;
  const probe = (window.__rowsProbe ??= { shown: -1, frames: 0 });
  if (shown !== probe.shown) Object.assign(probe, { shown, frames: 0 });
  else probe.frames += 1;
  if (status !== searching || probe.frames < 5) return false;
  probe.shown = -1;
  return true;
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return { median: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1], n: sorted.length };
}

/** The shown rows of the view: document rows (folders) or table body rows (table). */
const rowCount = (page, view) =>
  page.evaluate(
    (v) =>
      v === "list"
        ? document.querySelectorAll("table tbody tr").length
        : document.querySelectorAll("[data-document-row]").length,
    view,
  );

async function openView(page, view) {
  await page.goto(`/cases/${CASE_ID}?tab=Documents&docs_view=${view}`);
  const search = page.getByPlaceholder(SEARCH_PLACEHOLDER);
  await search.waitFor({ timeout: 60_000 });
  // Folders start closed; the table and the timeline show rows at once.
  const first = {
    list: "table tbody tr",
    folders: "section h3 button[aria-expanded]",
    timeline: "[data-document-row]",
  }[view];
  await page.locator(first).first().waitFor();
  await settle(page);
  return search;
}

async function measureView(page, cdp, size, view) {
  process.stderr.write(`bench: ${size} documents, ${VIEW_LABEL[view]} view: type and clear ×${RUNS}\n`);
  const search = await openView(page, view);
  await search.click();
  await page.waitForFunction(viewShows, { view, searching: false }, { polling: "raf", timeout: 60_000 });
  const shownBefore = await rowCount(page, view);
  // Warm-up: the first search builds whatever the page caches.
  for (let i = 0; i < 2; i += 1) {
    await page.keyboard.press(KEY);
    await page.waitForFunction(viewShows, { view, searching: true }, { polling: "raf", timeout: 60_000 });
    await page.keyboard.press("Backspace");
    await page.waitForFunction(viewShows, { view, searching: false }, { polling: "raf", timeout: 60_000 });
  }
  const idle = [];
  for (let i = 0; i < RUNS; i += 1) idle.push((await measure(page, cdp, async () => {})).ms);
  const type = [];
  const clear = [];
  let shownWhileSearching = 0;
  let status = "";
  for (let i = 0; i < RUNS; i += 1) {
    type.push(
      await measure(page, cdp, () => page.keyboard.press(KEY), {
        fn: viewShows,
        arg: { view, searching: true },
      }),
    );
    if (i === 0) {
      shownWhileSearching = await rowCount(page, view);
      status = (await page.getByRole("status").filter({ hasText: " of " }).first().textContent()) ?? "";
    }
    clear.push(
      await measure(page, cdp, () => page.keyboard.press("Backspace"), {
        fn: viewShows,
        arg: { view, searching: false },
      }),
    );
  }
  const value = await search.inputValue();
  if (value !== "") throw new Error(`the search field holds "${value}" after clearing`);
  return {
    idle: stats(idle),
    type: stats(type.map((t) => t.ms)),
    clear: stats(clear.map((t) => t.ms)),
    typeLongest: Math.max(...type.map((t) => t.longest)),
    clearLongest: Math.max(...clear.map((t) => t.longest)),
    longCount: [...type, ...clear].filter((t) => t.longest > GOALS.longTask).length,
    shownBefore,
    shownWhileSearching,
    status: status.trim(),
  };
}

async function measureSize(browser, base, size) {
  const context = await openContext(browser, base, size);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error.message ?? error)));
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const views = {};
  for (const view of VIEWS) views[view] = await measureView(page, cdp, size, view);
  await context.close();
  return { size, views, errors };
}

// ------------------------------------------------------------------ report
const fmt = (value) => value.toFixed(1).padStart(8);
const verdict = (ok) => (ok ? "met" : "MISSED");
const longText = (ms) => (ms > 0 ? `${ms.toFixed(0)} ms` : "none ≥ 50 ms");

function report(results, chromiumVersion) {
  const lines = [];
  const say = (line = "") => lines.push(line);
  say(`documents tab benchmark  ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC`);
  say(`browser: ${chromiumVersion} (${CHROMIUM}, headless), viewport 1400×900; ${RUNS} runs per figure`);
  say(`data: a synthetic case served in place of GET /api/cases/${CASE_ID} (bench/documents/documents.mjs)`);
  say(`input: typing '${KEY}' into the empty search field ("${SEARCH_PLACEHOLDER}"), then`);
  say("       clearing it with Backspace; each is main-thread task time (CDP Performance.TaskDuration)");
  say("       from the key until its frame is drawn. 'idle' is the same measurement around no input.");
  say("longest task: the longest main-thread task that started during the inputs, as the page's");
  say("       PerformanceObserver('longtask') reports them (Chromium reports only tasks ≥ 50 ms).");
  say();
  say(`${"".padEnd(26)}${results.map((r) => `${String(r.size).padStart(7)} documents`.padEnd(24)).join("")}`);
  say(`${"ms".padEnd(26)}${results.map(() => "     p50     p95".padEnd(24)).join("")}`);
  for (const view of VIEWS) {
    for (const [key, label] of [
      ["type", "type"],
      ["clear", "clear"],
      ["idle", "idle (overhead)"],
    ]) {
      const name = `${VIEW_LABEL[view]}: ${label}`;
      say(`${name.padEnd(26)}${results.map((r) => `${fmt(r.views[view][key].median)}${fmt(r.views[view][key].p95)}`.padEnd(24)).join("")}`);
    }
    say(`${`${VIEW_LABEL[view]}: longest task`.padEnd(26)}${results.map((r) => `   ${longText(Math.max(r.views[view].typeLongest, r.views[view].clearLongest))}`.padEnd(24)).join("")}`);
    say(`${`${VIEW_LABEL[view]}: rows shown`.padEnd(26)}${results.map((r) => `   ${r.views[view].shownBefore} → ${r.views[view].shownWhileSearching} (${r.views[view].status})`.padEnd(24)).join("")}`);
  }
  const small = results.find((r) => r.size === 200);
  const large = results.find((r) => r.size === 2000);
  if (small && large) {
    say();
    say("ratios 2,000 / 200 (p50)                      ratio       goal");
    for (const view of VIEWS) {
      for (const key of ["type", "clear"]) {
        const ratio = large.views[view][key].median / Math.max(small.views[view][key].median, 0.001);
        say(`  ${`${VIEW_LABEL[view]}: ${key}`.padEnd(39)}${fmt(ratio)}x   <= ${GOALS.ratio}x: ${verdict(ratio <= GOALS.ratio)}`);
      }
    }
    say(`tasks over ${GOALS.longTask} ms during the inputs              count       goal`);
    for (const r of results) {
      for (const view of VIEWS) {
        const v = r.views[view];
        say(`  ${`${r.size} documents, ${VIEW_LABEL[view]}`.padEnd(39)}${String(v.longCount).padStart(8)}    none: ${verdict(v.longCount === 0)}  (longest ${longText(Math.max(v.typeLongest, v.clearLongest))})`);
      }
    }
  }
  say();
  if (unanswered.size === 0) say("unanswered requests: none");
  else {
    say("unanswered requests (answered 404 by the benchmark; the figures may miss their work):");
    for (const [key, count] of unanswered) say(`  ${key}  ×${count}`);
  }
  for (const r of results) {
    for (const error of new Set(r.errors)) say(`page error at ${r.size} documents: ${error}`);
  }
  return lines.join("\n");
}

await runBrowserBench({
  root,
  dist,
  chromium,
  executablePath: CHROMIUM,
  sizes: SIZES,
  measureSize,
  report,
  name: "documents",
});
