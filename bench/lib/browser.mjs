// What the browser benchmarks share: the built interface served as the service serves it, and a
// signed-in administrator the pages believe in.
import { createReadStream, existsSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

/** Serves `dist` on a free loopback port, every unknown path with its index.html. */
export function serveDist(dist) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let file = normalize(join(dist, path));
    if (!file.startsWith(dist) || !existsSync(file) || statSync(file).isDirectory()) {
      file = join(dist, "index.html");
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

/** A token of the right shape; the pages only read its payload. */
export function unsignedJwt(payload) {
  const part = (value) => Buffer.from(JSON.stringify(value)).toString("base64url");
  return `${part({ alg: "HS256", typ: "JWT" })}.${part(payload)}.bench`;
}

export const ME = {
  id: "1",
  role: "admin",
  full_name: "Bench Admin",
  email: "bench@merid.example",
  color: "teal",
  org_id: null,
  google_login: false,
  password_login: true,
};


/**
 * Serves `dist`, starts Chromium, measures each size in turn and prints the report, which also
 * goes to `bench/results/<name>-latest.txt` under `root`. Everything started is stopped.
 */
export async function runBrowserBench({ root, dist, chromium, executablePath, sizes, measureSize, report, name }) {
  const server = await serveDist(dist);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath,
    args: ["--no-sandbox", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
  try {
    const results = [];
    for (const size of sizes) results.push(await measureSize(browser, base, size));
    const text = report(results, `Chromium ${browser.version()}`);
    console.log(text);
    const out = resolve(root, "bench/results");
    mkdirSync(out, { recursive: true });
    writeFileSync(join(out, `${name}-latest.txt`), `${text}\n`);
    process.stderr.write(`bench: figures written to bench/results/${name}-latest.txt\n`);
  } finally {
    await browser.close();
    server.close();
  }
}
