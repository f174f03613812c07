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
        // The service worker arrives with the offline precache; only the manifest is wired now.
        injectRegister: false,
        registerType: "prompt",
        manifestFilename: "manifest.webmanifest",
        includeAssets: [],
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
        workbox: { globPatterns: [] },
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
