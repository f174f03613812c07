// The Chromium half of the submissions benchmark (bench/submissions/run starts the service and
// hands over its address and a firm member's session): 50 documents added on the pipeline page,
// their trace cards polling the real service with nothing processing them (so every answer is
// the same), against 50 bare fetch-and-parse calls of the same traces in the same page.
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const root = resolve(here, "../..");
const { chromium } = createRequire(join(root, "ui/package.json"))(
  "playwright-core",
);

const CHROMIUM = process.env.BENCH_CHROMIUM ?? "/usr/bin/chromium";
const CARDS = Number(process.env.BENCH_CARDS ?? 50);
const WINDOW_MS = Number(process.env.BENCH_WINDOW_MS ?? 15_000);
const [base, sessionText] = process.argv.slice(2);
const session = JSON.parse(sessionText);

/** A one-page PDF of its own, so no two are the same document. */
function pdf(n) {
  const stream = `BT /F1 12 Tf 72 720 Td (Trace card ${n} ${Date.now()}) Tj ET`;
  const objs = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  let out = "%PDF-1.4\n";
  const offsets = [];
  objs.forEach((o, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objs.length + 1}\n0000000000 65535 f \n`;
  for (const off of offsets)
    out += `${String(off).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objs.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return out;
}

async function taskMs(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return 1000 * metrics.find((m) => m.name === "TaskDuration").value;
}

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
  // Reduced motion stills the cards' progress spinners, whose animation frames would otherwise
  // count as main-thread time of their own, unrelated to polling (BENCH_MOTION=1 keeps them).
  const context = await browser.newContext({
    baseURL: base,
    viewport: { width: 1400, height: 1000 },
    serviceWorkers: "block",
    reducedMotion: process.env.BENCH_MOTION ? "no-preference" : "reduce",
  });
  await context.addInitScript(
    (s) => localStorage.setItem("tarsel_session", JSON.stringify(s)),
    session,
  );
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  let traceCalls = 0;
  page.on("request", (r) => {
    if (r.url().includes("/api/pipeline/trace/")) traceCalls += 1;
  });

  await page.goto("/pipeline");
  const panel = page.getByRole("region", {
    name: "Update case intelligence from new documents",
  });
  const choice = panel.getByRole("combobox", { name: "Case to update" });
  await choice
    .locator("option")
    .nth(1)
    .waitFor({ state: "attached", timeout: 60_000 });
  await choice.selectOption({ index: 1 });
  const files = Array.from({ length: CARDS }, (_, i) => ({
    name: `Trace ${i}.pdf`,
    text: pdf(i),
  }));
  const transfer = await page.evaluateHandle((list) => {
    const dt = new DataTransfer();
    for (const f of list)
      dt.items.add(new File([f.text], f.name, { type: "application/pdf" }));
    return dt;
  }, files);
  const zone = panel.getByRole("button", {
    name: /Drop files here or click to browse/,
  });
  await zone.dispatchEvent("dragover", { dataTransfer: transfer });
  await zone.dispatchEvent("drop", { dataTransfer: transfer });
  const cards = panel.locator('article[aria-label^="Document "]');
  await page.waitForFunction(
    (n) =>
      document.querySelectorAll('article[aria-label^="Document "]').length ===
      n,
    CARDS,
    { timeout: 120_000 },
  );
  // Every card has its first answer before the window opens.
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll('[data-testid="trace-status"]')].every(
        (e) => e.textContent !== "loading…",
      ),
    null,
    { timeout: 60_000 },
  );
  const ids = await cards.evaluateAll((list) =>
    list.map((a) =>
      Number(a.getAttribute("aria-label").replace("Document ", "")),
    ),
  );
  await page.waitForTimeout(3500);

  // The cards' window: main-thread time and trace answers while they poll; markup changes.
  await page.evaluate(() => {
    window.__mutations = 0;
    const root = document.querySelector(
      'article[aria-label^="Document "]',
    ).parentElement;
    new MutationObserver((records) => {
      window.__mutations += records.length;
    }).observe(root, {
      subtree: true,
      childList: true,
      attributes: true,
      characterData: true,
    });
  });
  const calls0 = traceCalls;
  const before = await taskMs(cdp);
  if (process.env.PROFILE) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.start");
  }
  await page.waitForTimeout(WINDOW_MS);
  if (process.env.PROFILE) {
    const { profile } = await cdp.send("Profiler.stop");
    (await import("node:fs")).writeFileSync(
      process.env.PROFILE,
      JSON.stringify(profile),
    );
  }
  const cardTask = (await taskMs(cdp)) - before;
  const cardCalls = traceCalls - calls0;
  const mutations = await page.evaluate(() => window.__mutations);

  // The bare peer: the same traces fetched and parsed, 50 at a time, as often, with the cards gone.
  const token = session.access_token;
  await page.goto("/favicon.svg");
  const cycles = Math.max(1, Math.round(cardCalls / CARDS));
  const bareBefore = await taskMs(cdp);
  let bareCalls = 0;
  for (let c = 0; c < cycles; c++) {
    bareCalls += await page.evaluate(
      async ({ ids, token }) => {
        const answers = await Promise.all(
          ids.map((id) =>
            fetch(`/api/pipeline/trace/${id}`, {
              headers: { Authorization: `Bearer ${token}` },
            }).then((r) => r.json()),
          ),
        );
        return answers.length;
      },
      { ids, token },
    );
    await page.waitForTimeout(WINDOW_MS / cycles);
  }
  const bareTask = (await taskMs(cdp)) - bareBefore;

  const perCycle = (task, calls) => (task / calls) * CARDS;
  const ours = perCycle(cardTask, cardCalls);
  const theirs = perCycle(bareTask, bareCalls);
  const ratio = ours / theirs;
  console.log(
    `trace cards  Chromium ${browser.version()}: ${CARDS} cards polling the service for ${WINDOW_MS / 1000} s (${cardCalls} trace answers, every one unchanged)${process.env.BENCH_MOTION ? "" : ", reduced motion"}`,
  );
  console.log(
    `  main-thread time per cycle of ${CARDS}: cards ${ours.toFixed(1)} ms  |  ${CARDS} bare fetch+parse ${theirs.toFixed(1)} ms  ratio ${ratio.toFixed(2)} (goal <= 1.3: ${ratio <= 1.3 ? "met" : "missed"})`,
  );
  console.log(
    `  markup changes in the cards while unchanged answers arrived: ${mutations} (goal 0: ${mutations === 0 ? "met" : "missed"})`,
  );
  await context.close();
} finally {
  await browser.close();
}
