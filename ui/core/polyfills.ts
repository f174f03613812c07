/**
 * Web APIs newer than the desktop web view (Chromium 102) that bundled libraries call.
 * Each is installed only when the engine lacks it.
 */
type AbortSignalStatics = {
  timeout?: (ms: number) => AbortSignal;
  any?: (signals: Iterable<AbortSignal>) => AbortSignal;
};

export function installPolyfills(): void {
  if (typeof AbortSignal === "undefined" || typeof AbortController === "undefined") return;
  const statics = AbortSignal as unknown as AbortSignalStatics;
  if (typeof statics.timeout !== "function") {
    statics.timeout = (ms: number) => {
      const controller = new AbortController();
      setTimeout(() => controller.abort(new DOMException("signal timed out", "TimeoutError")), ms);
      return controller.signal;
    };
  }
  if (typeof statics.any !== "function") {
    statics.any = (signals: Iterable<AbortSignal>) => {
      const controller = new AbortController();
      for (const signal of signals) {
        if (signal.aborted) {
          controller.abort(signal.reason);
          break;
        }
        signal.addEventListener("abort", () => controller.abort(signal.reason), { once: true });
      }
      return controller.signal;
    };
  }
}
