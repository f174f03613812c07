import { defineConfig } from "@playwright/test";

const results = process.env.MERID_RESULTS ?? "/tmp/merid-e2e-results";

/** Flags Debian's Chromium needs here: root without a sandbox, headless, and no outside traffic. */
const chromiumArgs = [
  "--no-sandbox",
  "--headless",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export default defineConfig({
  testDir: ".",
  testMatch: "**/*.spec.ts",
  outputDir: `${results}/e2e-artifacts`,
  fullyParallel: false,
  workers: 1,
  retries: 0,
  timeout: 60_000,
  expect: { timeout: 15_000 },
  reporter: [["list"], ["json"]],
  use: {
    baseURL: process.env.MERID_E2E_BASE_URL,
    browserName: "chromium",
    // Every launch gets a fresh temporary profile (Playwright's own --user-data-dir).
    launchOptions: { executablePath: "/usr/bin/chromium", args: chromiumArgs },
    viewport: { width: 1400, height: 900 },
    screenshot: "only-on-failure",
    trace: "off",
  },
});
