// Prints the gzip size of every emitted unit of the interface build (../dist) and the JavaScript a
// browser fetches before the sign-in page is interactive: the entry module and its static imports.
// Run from ui/ after `npm run build`: node tools/bundle-report.mjs
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { gzipSync } from "node:zlib";

const dist = resolve("../dist");
const gz = (file) => gzipSync(readFileSync(file), { level: 9 }).length;
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;

const files = [];
(function walk(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else files.push(path);
  }
})(dist);

console.log("unit".padEnd(60), "bytes".padStart(10), "gzip".padStart(10));
for (const file of files.sort()) {
  if (!/\.(js|css|html|webmanifest)$/.test(file)) continue;
  console.log(
    file.slice(dist.length).padEnd(60),
    kb(statSync(file).size).padStart(10),
    kb(gz(file)).padStart(10),
  );
}

// The entry's static import graph: module script, modulepreload links and the imports they name.
const html = readFileSync(join(dist, "index.html"), "utf8");
const queue = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+\.js)"/g)].map((m) => m[1]);
const seen = new Set();
while (queue.length > 0) {
  const unit = queue.shift();
  if (seen.has(unit)) continue;
  seen.add(unit);
  const code = readFileSync(join(dist, unit), "utf8");
  // Static imports only: `import … from "./x.js"` and bare `import "./x.js"`, not import().
  for (const m of code.matchAll(
    /(?:^|[;}\s])import\s*(?:[\w*{}\s,$]+from\s*)?["'](\.\/[^"']+\.js)["']/g,
  )) {
    queue.push(`/assets/${m[1].slice(2)}`);
  }
}
const firstLoad = [...seen].reduce((sum, unit) => sum + gz(join(dist, unit)), 0);
console.log(`\nJavaScript before the sign-in page is interactive: ${[...seen].join(", ")}`);
console.log(`  ${kb(firstLoad)} gzip (budget 200 KB)`);
