// Portfolio rendering benchmark: the built interface in Chromium with synthetic portfolios of
// 1,000 and 10,000 cases served in place of GET /api/cases. Prints figures; never fails on a goal.
import { existsSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { ME, runBrowserBench, unsignedJwt } from "../lib/browser.mjs";
import { syntheticCases, syntheticUnread } from "./cases.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const root = resolve(here, "../..");
const dist = resolve(root, "dist");
const { chromium } = createRequire(join(root, "ui/package.json"))("playwright-core");

const RUNS = Number(process.env.BENCH_RUNS ?? 20);
const SIZES = (process.env.BENCH_SIZES ?? "1000,10000").split(",").map(Number);
const CHROMIUM = process.env.BENCH_CHROMIUM ?? "/usr/bin/chromium";
const GOALS = { paint: 300, interaction: 100, ratio: 1.5 };

if (!existsSync(join(dist, "index.html"))) {
  console.error("bench: dist/index.html is missing; build the interface first (cd ui && npm run build)");
  process.exit(1);
}

// ------------------------------------------------------------------ the built interface

// Runs in the page before the application: a signed-in session, the moment the case list's
// response arrives, and the first paint of the grid after it (two animation frames).
function pageProbe(session) {
  localStorage.setItem("tarsel_session", JSON.stringify(session));
  const probe = { arrival: null, painted: null };
  window.__portfolioProbe = probe;
  const original = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const response = await original(input, init);
    const url = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
    if (url.includes("/api/cases?") && probe.arrival === null) {
      // Arrival is the moment the whole body is in; decoding it counts as the page's work.
      const text = await response.text();
      probe.arrival = performance.now();
      response.json = async () => JSON.parse(text);
    }
    return response;
  };
  const observer = new MutationObserver(() => {
    if (probe.arrival === null || probe.painted !== null) return;
    if (!document.querySelector('[role="treegrid"] [role="row"][aria-expanded]')) return;
    observer.disconnect();
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        probe.painted = performance.now();
      }),
    );
  });
  observer.observe(document, { childList: true, subtree: true });
}

async function openContext(browser, base, size) {
  const cases = syntheticCases(size);
  const casesBody = JSON.stringify({ cases });
  const unreadBody = JSON.stringify(syntheticUnread(cases));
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
    const url = new URL(route.request().url());
    const json = (body, status = 200) =>
      route.fulfill({ status, contentType: "application/json", body });
    switch (url.pathname) {
      case "/api/cases":
        return json(casesBody);
      case "/api/messages/unread":
        return json(unreadBody);
      case "/api/auth/me":
        return json(JSON.stringify(ME));
      case "/api/me/prefs":
        return json("{}");
      case "/api/telemetry/perf":
        return route.fulfill({ status: 202, body: "" });
      default:
        return json(JSON.stringify({ detail: "Not in the benchmark" }), 404);
    }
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

/** Main-thread task time (ms) spent between before and after `action`, once its frame is drawn. */
async function mainThreadMs(page, cdp, action) {
  await settle(page);
  const before = await taskMs(cdp);
  await action();
  await settle(page);
  return (await taskMs(cdp)) - before;
}

async function loadPortfolio(page) {
  await page.goto("/cases");
  await page.waitForFunction(() => window.__portfolioProbe?.painted !== null, null, {
    timeout: 60_000,
  });
  return page.evaluate(() => window.__portfolioProbe.painted - window.__portfolioProbe.arrival);
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return { median: at(0.5), p95: at(0.95), n: sorted.length };
}

async function measureSize(browser, base, size) {
  const context = await openContext(browser, base, size);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");

  process.stderr.write(`bench: ${size} cases: first paint ×${RUNS}\n`);
  await loadPortfolio(page); // warm the code cache
  const paint = [];
  for (let i = 0; i < RUNS; i += 1) paint.push(await loadPortfolio(page));

  const search = page.getByRole("searchbox", { name: "Search cases" });
  const baseline = [];
  for (let i = 0; i < RUNS; i += 1) baseline.push(await mainThreadMs(page, cdp, async () => {}));

  process.stderr.write(`bench: ${size} cases: quick-filter keystroke ×${RUNS}\n`);
  await search.click();
  const keystroke = [];
  for (let i = 0; i < RUNS; i += 1) {
    keystroke.push(await mainThreadMs(page, cdp, () => page.keyboard.press("a")));
    await page.keyboard.press("Backspace");
  }

  process.stderr.write(`bench: ${size} cases: sort ×${RUNS}\n`);
  // Presses are dispatched in the page, so no locator work of the driver is counted.
  const pressSort = () =>
    page.evaluate(() =>
      [...document.querySelectorAll('[role="columnheader"] button')]
        .find((button) => button.textContent === "Defendant")
        .click(),
    );
  const sort = [];
  for (let i = 0; i < RUNS; i += 1) sort.push(await mainThreadMs(page, cdp, pressSort));

  process.stderr.write(`bench: ${size} cases: group toggle ×${RUNS}\n`);
  const pressGroup = (index) =>
    page.evaluate(
      (n) => document.querySelectorAll('[role="treegrid"] [role="row"][aria-expanded] button')[n].click(),
      index,
    );
  await pressGroup(0); // close Hot Cases so the year groups are on the first page
  const toggle = [];
  for (let i = 0; i < RUNS; i += 1) toggle.push(await mainThreadMs(page, cdp, () => pressGroup(1)));

  await context.close();
  return {
    size,
    paint: stats(paint),
    baseline: stats(baseline),
    keystroke: stats(keystroke),
    sort: stats(sort),
    toggle: stats(toggle),
  };
}

// ------------------------------------------------------------------ report
const fmt = (value) => value.toFixed(1).padStart(8);
const verdict = (ok) => (ok ? "met" : "MISSED");

function report(results, chromiumVersion) {
  const lines = [];
  const say = (line = "") => lines.push(line);
  say(`portfolio benchmark  ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC`);
  say(`browser: ${chromiumVersion} (${CHROMIUM}, headless), viewport 1400×900; ${RUNS} runs per figure`);
  say("data: synthetic case lists served in place of GET /api/cases (bench/portfolio/cases.mjs)");
  say("first paint: from the arrival of the whole list response to two animation frames");
  say("             after the first grid row is in the document.");
  say("interactions: main-thread task time (CDP Performance.TaskDuration) from the input until its");
  say("             frame is drawn; 'idle' is the same measurement around no input (its overhead).");
  say("             keystroke = typing 'a' into the search box (quick filter over every row);");
  say("             sort = a press on the Defendant header; group = opening or closing a year group.");
  say();
  say(`${"".padEnd(22)}${results.map((r) => `${String(r.size).padStart(9)} cases`.padEnd(24)).join("")}`);
  say(`${"ms".padEnd(22)}${results.map(() => "  median     p95".padEnd(24)).join("")}`);
  for (const [key, label] of [
    ["paint", "first paint"],
    ["keystroke", "quick-filter key"],
    ["sort", "sort"],
    ["toggle", "group toggle"],
    ["baseline", "idle (overhead)"],
  ]) {
    say(`${label.padEnd(22)}${results.map((r) => `${fmt(r[key].median)}${fmt(r[key].p95)}`.padEnd(24)).join("")}`);
  }
  const small = results.find((r) => r.size === 1000);
  const large = results.find((r) => r.size === 10000);
  if (small && large) {
    say();
    say("goals at 10,000 cases                         figure      goal");
    say(`  first paint, median                      ${fmt(large.paint.median)} ms  <= ${GOALS.paint} ms: ${verdict(large.paint.median <= GOALS.paint)}`);
    for (const [key, label] of [
      ["keystroke", "quick-filter key"],
      ["sort", "sort"],
      ["toggle", "group toggle"],
    ]) {
      say(`  ${`${label}, p95`.padEnd(39)}${fmt(large[key].p95)} ms  <= ${GOALS.interaction} ms: ${verdict(large[key].p95 <= GOALS.interaction)}`);
    }
    say("ratios 10,000 / 1,000 (medians)               ratio       goal");
    for (const [key, label] of [
      ["paint", "first paint"],
      ["keystroke", "quick-filter key"],
      ["sort", "sort"],
      ["toggle", "group toggle"],
    ]) {
      const ratio = large[key].median / Math.max(small[key].median, 0.001);
      say(`  ${label.padEnd(39)}${fmt(ratio)}x   <= ${GOALS.ratio}x: ${verdict(ratio <= GOALS.ratio)}`);
    }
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
  name: "portfolio",
});
