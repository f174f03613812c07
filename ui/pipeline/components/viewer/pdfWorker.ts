// The pdf.js worker with what it needs of newer engines: the desktop web view (Chromium 102)
// lacks Promise.withResolvers and ArrayBuffer transfers, which the worker calls. Modules run in import order, so the
// polyfill is in place before the worker's own code.
import "./workerPolyfills";
import "pdfjs-dist/legacy/build/pdf.worker.min.mjs";
