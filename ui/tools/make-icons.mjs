// Renders the application icons and the link-preview image into public/ with headless Chromium.
// Run from ui/: node tools/make-icons.mjs
import { chromium } from "playwright-core";
import { copyFileSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

const font = readFileSync(
  resolve("node_modules/@fontsource/hanken-grotesk/files/hanken-grotesk-latin-700-normal.woff2"),
).toString("base64");
const face = `@font-face{font-family:"Hanken Grotesk";font-weight:700;src:url(data:font/woff2;base64,${font}) format("woff2")}`;

function mark(size, { radius, inset }) {
  const box = size - inset * 2;
  return `<div style="position:absolute;left:${inset}px;top:${inset}px;width:${box}px;height:${box}px;border-radius:${radius * box}px;background:#16161a;display:flex;align-items:center;justify-content:center;font:700 ${box * 0.62}px 'Hanken Grotesk';color:#fff;letter-spacing:-0.02em"><span style="margin-top:-${box * 0.08}px">m</span><span style="color:#6D4AFF">.</span></div>`;
}

const icons = [
  ["icon-192.png", 192, 192, (w) => mark(w, { radius: 0.22, inset: 0 })],
  // Full-bleed with the mark inside the safe zone, so one image serves as plain and maskable icon.
  ["icon-512.png", 512, 512, (w) => mark(w, { radius: 0, inset: 0 })],
  ["apple-touch-icon.png", 180, 180, (w) => mark(w, { radius: 0, inset: 0 })],
  [
    "og-merid.png",
    1200,
    630,
    () => `<div style="position:absolute;inset:0;background:#ffffff;background-image:radial-gradient(circle,rgba(22,22,26,.08) 1.5px,transparent 1.5px);background-size:24px 24px"></div>
      <div style="position:absolute;left:96px;top:200px;display:flex;align-items:baseline;font:700 150px 'Hanken Grotesk';color:#16161a;letter-spacing:-0.03em">
        <span style="display:inline-flex;align-items:center;justify-content:center;width:170px;height:170px;border-radius:34px;background:#16161a;color:#fff;font-size:130px;line-height:1"><span style="margin-top:-16px">m</span></span><span style="color:#6D4AFF">.</span><span style="margin-left:20px">merid</span>
      </div>
      <div style="position:absolute;left:100px;top:430px;font:700 30px 'Hanken Grotesk';color:#55555e;letter-spacing:0.22em">INTELLIGENCE</div>`,
  ],
];

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  // Playwright gives every launch a fresh, temporary profile.
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
try {
  for (const [name, width, height, body] of icons) {
    const page = await browser.newPage({ viewport: { width, height } });
    await page.setContent(
      `<html><head><style>${face}html,body{margin:0;width:${width}px;height:${height}px;overflow:hidden;background:transparent}</style></head><body>${body(width)}</body></html>`,
    );
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: resolve("public", name), omitBackground: true });
    await page.close();
  }
} finally {
  await browser.close();
}
copyFileSync(resolve("public", "icon-512.png"), resolve("public", "icon-maskable-512.png"));
