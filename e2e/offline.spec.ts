import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import {
  cpSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { expect, test, type Page } from "@playwright/test";
import { userWithRole } from "./support/credentials";
import { bearer, signIn } from "./support/session";

const root = resolve(__dirname, "..");

/**
 * Waits until the offline precache worker is installed and controls the page. A page whose
 * document was created while the worker was still installing may be left to the network
 * (claiming is the browser's to time); a reload is then controlled.
 */
async function controlledByWorker(page: Page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
  });
  const controlled = () =>
    page.evaluate(() => navigator.serviceWorker.controller !== null);
  if (!(await controlled())) {
    await page.waitForTimeout(500);
    if (!(await controlled())) await page.reload();
  }
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

test("offline, a case page opens from the precache and backend calls never come from it", async ({
  page,
  context,
}) => {
  await signIn(page, userWithRole("attorney"));
  const response = await page.request.get("/api/cases?limit=1", {
    headers: { Authorization: `Bearer ${await bearer(page)}` },
  });
  const body = (await response.json()) as
    { id: number }[] | { cases: { id: number }[] };
  const caseId = (Array.isArray(body) ? body : body.cases)[0].id;
  await page.goto(`/cases/${caseId}`);
  await expect(page.getByRole("heading", { level: 1 })).toBeVisible();
  await controlledByWorker(page);

  // Online, an /api page load reaches the service, not the worker's entry document.
  const api = await page.goto("/api/health");
  expect(api?.fromServiceWorker()).toBe(false);
  expect(api?.headers()["content-type"]).toContain("application/json");

  await context.setOffline(true);
  try {
    await page.goto(`/cases/${caseId}`);
    // The shell is there (from the precache) and the case says it cannot load offline.
    await expect(page.getByRole("link", { name: /merid/ })).toBeVisible();
    await expect(page.getByText("Waiting for connection…")).toBeVisible({
      timeout: 15_000,
    });
    await expect(
      page.getByText(
        "Not available offline — this will load when you are back online.",
      ),
    ).toBeVisible();
    await page.screenshot({
      path: `${process.env.MERID_SHOTS ?? "/tmp/shots"}/offline-case-page.png`,
    });
    // Offline, an /api page load fails instead of being answered from the cache.
    await expect(page.goto("/api/health")).rejects.toThrow();
  } finally {
    await context.setOffline(false);
  }
});

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const s = createServer();
    s.once("error", fail);
    s.listen(0, "127.0.0.1", () => {
      const address = s.address();
      s.close(() =>
        done(typeof address === "object" && address ? address.port : 0),
      );
    });
  });
}

async function startService(uiDir: string, dataDir: string, port: number) {
  const child = spawn(
    join(root, "build/bin/merid-server"),
    [
      "--data-dir",
      dataDir,
      "--listen",
      `127.0.0.1:${port}`,
      "--ui-dir",
      uiDir,
      "--job-workers",
      "0",
    ],
    { stdio: "ignore" },
  );
  for (let i = 0; i < 200; i += 1) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/api/health`);
      if (r.ok) return child;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  child.kill("SIGKILL");
  throw new Error("the service did not start");
}

async function stopService(child: ChildProcess) {
  if (child.exitCode !== null) return;
  const exited = new Promise((r) => child.once("exit", r));
  child.kill("SIGTERM");
  await exited;
}

test("a build that changes only the entry document downloads only that entry", async ({
  browser,
}) => {
  test.setTimeout(180_000);
  // A second build of the same sources whose entry document alone differs.
  const work = mkdtempSync(join(tmpdir(), "merid-sw-"));
  const second = join(work, "dist");
  try {
    cpSync(join(root, "ui"), join(work, "ui"), {
      recursive: true,
      filter: (src) => !src.includes("node_modules"),
    });
    symlinkSync(join(root, "ui/node_modules"), join(work, "ui/node_modules"));
    symlinkSync(join(root, "data"), join(work, "data"));
    const entry = join(work, "ui/index.html");
    writeFileSync(
      entry,
      readFileSync(entry, "utf8").replace(
        "<title>merid</title>",
        '<title>merid</title>\n    <meta name="merid-build" content="second" />',
      ),
    );
    const built = spawnSync("npx", ["vite", "build", "--logLevel", "error"], {
      cwd: join(work, "ui"),
      encoding: "utf8",
    });
    expect(built.status, built.stderr).toBe(0);

    const port = await freePort();
    const dataDir = join(work, "data-dir");
    let service = await startService(join(root, "dist"), dataDir, port);
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(`http://127.0.0.1:${port}/`);
      await controlledByWorker(page);

      // The same address now serves the second build.
      await stopService(service);
      service = await startService(second, dataDir, port);
      const fetched: string[] = [];
      context.on("request", (request) => {
        if (request.serviceWorker())
          fetched.push(new URL(request.url()).pathname);
      });
      await page.reload();
      // The browser finds the changed worker; it installs, fetching what changed, and takes over.
      const precached = () =>
        fetched.filter(
          (path) => path !== "/sw.js" && !/^\/workbox-[\w-]+\.js$/.test(path),
        );
      await expect
        .poll(precached, { timeout: 30_000 })
        .toContain("/index.html");
      await expect
        .poll(
          () =>
            page.evaluate(async () => {
              const r = await navigator.serviceWorker.getRegistration();
              return Boolean(r?.active) && !r?.installing && !r?.waiting;
            }),
          { timeout: 30_000 },
        )
        .toBe(true);
      expect(precached()).toEqual(["/index.html"]);
      // And the page now runs the second build's entry document.
      await page.reload();
      await expect(page.locator('meta[name="merid-build"]')).toHaveAttribute(
        "content",
        "second",
      );
    } finally {
      await context.close();
      await stopService(service);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
