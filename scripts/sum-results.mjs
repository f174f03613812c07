// Sums the test runners' machine-readable results into one closing line:
//   "N passed, N failed[, N skipped]"
// A runner that was run but left no readable result counts as one failure.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

const dir = process.argv[2];
const total = { passed: 0, failed: 0, skipped: 0 };
const add = (p, f, s) => {
  total.passed += p;
  total.failed += f;
  total.skipped += s;
};

function readCtest(file) {
  const xml = readFileSync(file, "utf8");
  const suite = /<testsuite\b([^>]*)>/.exec(xml);
  if (!suite) throw new Error("no testsuite element");
  const attr = (name) => Number((new RegExp(`\\b${name}="(\\d+)"`).exec(suite[1]) ?? [])[1] ?? 0);
  const tests = attr("tests");
  const failed = attr("failures") + attr("errors");
  const skipped = attr("skipped") + attr("disabled");
  add(tests - failed - skipped, failed, skipped);
}

function readVitest(file) {
  const r = JSON.parse(readFileSync(file, "utf8"));
  const failedSuites = (r.testResults ?? []).filter(
    (t) => t.status === "failed" && (t.assertionResults ?? []).length === 0,
  ).length;
  add(r.numPassedTests, r.numFailedTests + failedSuites, (r.numPendingTests ?? 0) + (r.numTodoTests ?? 0));
}

function readPlaywright(file) {
  const r = JSON.parse(readFileSync(file, "utf8"));
  const s = r.stats ?? {};
  add((s.expected ?? 0) + (s.flaky ?? 0), s.unexpected ?? 0, s.skipped ?? 0);
  if ((r.errors ?? []).length > 0) add(0, r.errors.length, 0);
}

function readChecks(file) {
  const r = JSON.parse(readFileSync(file, "utf8"));
  add(r.passed, r.failed, 0);
}

const runners = [
  ["checks", "checks.json", "checks.json", readChecks],
  ["ctest", "ctest.log", "ctest.xml", readCtest],
  ["vitest", "vitest.log", "vitest.json", readVitest],
  ["end-to-end", "e2e.log", "e2e.json", readPlaywright],
];
for (const [name, logFile, resultFile, read] of runners) {
  if (!existsSync(join(dir, logFile))) continue;
  try {
    read(join(dir, resultFile));
  } catch (err) {
    console.log(`${name}: no readable result (${err.message})`);
    add(0, 1, 0);
  }
}
const skipped = total.skipped > 0 ? `, ${total.skipped} skipped` : "";
console.log(`${total.passed} passed, ${total.failed} failed${skipped}`);
process.exit(total.failed > 0 ? 1 : 0);
