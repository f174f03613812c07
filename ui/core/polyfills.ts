/**
 * Web APIs newer than the desktop web view (Chromium 102) that bundled libraries call.
 * Each is installed only when the engine lacks it.
 */
type AbortSignalStatics = {
  timeout?: (ms: number) => AbortSignal;
  any?: (signals: Iterable<AbortSignal>) => AbortSignal;
};

type PromiseStatics = {
  withResolvers?: <T>() => {
    promise: Promise<T>;
    resolve: (value: T | PromiseLike<T>) => void;
    reject: (reason?: unknown) => void;
  };
};

/** `Promise.withResolvers` (pdf.js calls it, in the page and in its worker). */
export function installPromiseWithResolvers(): void {
  const statics = Promise as unknown as PromiseStatics;
  if (typeof statics.withResolvers === "function") return;
  statics.withResolvers = <T>() => {
    let resolve!: (value: T | PromiseLike<T>) => void;
    let reject!: (reason?: unknown) => void;
    const promise = new Promise<T>((yes, no) => {
      resolve = yes;
      reject = no;
    });
    return { promise, resolve, reject };
  };
}

type ArrayBufferTransfer = {
  transfer?: (newLength?: number) => ArrayBuffer;
  transferToFixedLength?: (newLength?: number) => ArrayBuffer;
};

/**
 * `ArrayBuffer.prototype.transfer` and `transferToFixedLength` (pdf.js' worker calls them). The
 * stand-in copies rather than moves the bytes: the source stays usable, which no caller relies
 * on either way.
 */
export function installArrayBufferTransfer(): void {
  const proto = ArrayBuffer.prototype as unknown as ArrayBufferTransfer;
  const copy = function (this: ArrayBuffer, newLength?: number): ArrayBuffer {
    const length = newLength === undefined ? this.byteLength : newLength;
    const out = new ArrayBuffer(length);
    new Uint8Array(out).set(new Uint8Array(this, 0, Math.min(length, this.byteLength)));
    return out;
  };
  if (typeof proto.transferToFixedLength !== "function") proto.transferToFixedLength = copy;
  if (typeof proto.transfer !== "function") proto.transfer = copy;
}

export function installPolyfills(): void {
  installPromiseWithResolvers();
  installArrayBufferTransfer();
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
