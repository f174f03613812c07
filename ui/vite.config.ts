import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig, loadEnv, type HtmlTagDescriptor, type Plugin } from "vite";
import { VitePWA } from "vite-plugin-pwa";
import { readSettings, type Settings } from "./core/settings";
import { oldEngineStylesheet } from "./tools/oldEngineStylesheet";

/** The repository's data files that the interface and the service both read. */
const DATA_DIR = fileURLToPath(new URL("../data/", import.meta.url));

/** `@/x` names `ui/x`, so imports need not climb folders; `@data/x` names the shared `data/x`. */
export const UI_ALIAS = [
  { find: /^@\//, replacement: fileURLToPath(new URL("./", import.meta.url)) },
  { find: /^@data\//, replacement: DATA_DIR },
];

/** Browsers the build must run in: the desktop web view is Chromium 102. */
export const BUILD_TARGET = ["chrome102", "edge102", "firefox102", "safari15.4"];

/** Link-preview metadata and the web-font stylesheet, whose addresses are build settings. */
function entryDocumentSettings(s: Settings): Plugin {
  return {
    name: "merid-entry-document",
    transformIndexHtml() {
      const base = s.linkPreviewBaseUrl;
      const tags: HtmlTagDescriptor[] = [
        { tag: "meta", attrs: { property: "og:title", content: "merid" } },
        { tag: "meta", attrs: { property: "og:type", content: "website" } },
        { tag: "meta", attrs: { property: "og:image", content: `${base}/og-merid.png` } },
        { tag: "meta", attrs: { property: "og:image:width", content: "1200" } },
        { tag: "meta", attrs: { property: "og:image:height", content: "630" } },
        { tag: "meta", attrs: { property: "og:image:alt", content: "merid" } },
        { tag: "meta", attrs: { name: "twitter:card", content: "summary_large_image" } },
        { tag: "meta", attrs: { name: "twitter:title", content: "merid" } },
        { tag: "meta", attrs: { name: "twitter:image", content: `${base}/og-merid.png` } },
        { tag: "meta", attrs: { name: "twitter:image:alt", content: "merid" } },
      ];
      if (base) tags.push({ tag: "meta", attrs: { property: "og:url", content: `${base}/` } });
      // The offline precache worker's registration (public/registerSW.js).
      tags.push({ tag: "script", attrs: { src: "/registerSW.js" } });
      if (s.webFontCssUrl) {
        tags.push({ tag: "link", attrs: { rel: "stylesheet", href: s.webFontCssUrl } });
      }
      return tags.map((tag) => ({ ...tag, injectTo: "head" as const }));
    },
  };
}

export default defineConfig(({ mode }) => {
  const env = loadEnv(mode, process.cwd(), ["VITE_"]);
  const settings = readSettings(env);
  const devApi = process.env.MERID_DEV_API?.trim() || "http://127.0.0.1:8787";
  return {
    plugins: [
      react(),
      tailwindcss(),
      oldEngineStylesheet(),
      entryDocumentSettings(settings),
      VitePWA({
        // `public/registerSW.js`, loaded by the entry document, registers the worker.
        injectRegister: false,
        // The new worker activates at once and takes over the open pages.
        registerType: "autoUpdate",
        manifestFilename: "manifest.webmanifest",
        // The precache list comes from `workbox.globPatterns` (icons included once) and the web
        // manifest, which the plugin adds itself.
        includeAssets: [],
        includeManifestIcons: false,
        manifest: {
          name: "merid",
          short_name: "merid",
          start_url: "/",
          scope: "/",
          display: "standalone",
          background_color: "#ffffff",
          theme_color: "#ffffff",
          lang: "en",
          icons: [
            { src: "/icon-192.png", sizes: "192x192", type: "image/png" },
            { src: "/icon-512.png", sizes: "512x512", type: "image/png" },
            {
              src: "/icon-maskable-512.png",
              sizes: "512x512",
              type: "image/png",
              purpose: "maskable",
            },
          ],
        },
        workbox: {
          // The shell: entry document, registration script, code units, stylesheets and fonts.
          // The link-preview image is for other sites' crawlers, never for the page itself.
          globPatterns: ["**/*.{html,js,css,woff2,svg,png}"],
          globIgnores: ["og-merid.png"],
          // Names under /assets/ carry the build hash: no revision; the rest carry their MD5.
          dontCacheBustURLsMatching: /^assets\//,
          // The pdf.js worker and the largest code units exceed Workbox's 2 MiB default.
          maximumFileSizeToCacheInBytes: 8 * 1024 * 1024,
          skipWaiting: true,
          clientsClaim: true,
          cleanupOutdatedCaches: true,
          // Deep links open offline: any page load outside /api gets the entry document and the
          // router takes over. Backend calls are never answered from the cache.
          navigateFallback: "index.html",
          navigateFallbackDenylist: [/^\/api/],
        },
      }),
    ],
    resolve: { alias: UI_ALIAS },
    // Module workers (the pdf.js worker imports its polyfill first).
    worker: { format: "es" as const },
    build: {
      outDir: "../dist",
      emptyOutDir: true,
      target: BUILD_TARGET,
      cssTarget: BUILD_TARGET,
      sourcemap: false,
      chunkSizeWarningLimit: 700,
    },
    server: {
      port: 5173,
      proxy: { "/api": { target: devApi, changeOrigin: true } },
      fs: { allow: [".", DATA_DIR] },
    },
  };
});
