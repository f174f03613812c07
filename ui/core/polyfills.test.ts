import { afterEach, describe, expect, it, vi } from "vitest";
import { installPolyfills } from "./polyfills";

type Statics = { timeout?: unknown; any?: unknown };
const statics = AbortSignal as unknown as Statics;
const original = { timeout: statics.timeout, any: statics.any };

afterEach(() => {
  statics.timeout = original.timeout;
  statics.any = original.any;
  vi.useRealTimers();
});

describe("installPolyfills on an engine without AbortSignal.timeout and AbortSignal.any", () => {
  it("aborts a timeout signal after its delay with a TimeoutError", () => {
    vi.useFakeTimers();
    statics.timeout = undefined;
    installPolyfills();
    const signal = AbortSignal.timeout(1000);
    vi.advanceTimersByTime(999);
    expect(signal.aborted).toBe(false);
    vi.advanceTimersByTime(1);
    expect(signal.aborted).toBe(true);
    expect((signal.reason as DOMException).name).toBe("TimeoutError");
  });

  it("aborts a combined signal with the first reason, at once when one already aborted", () => {
    statics.any = undefined;
    installPolyfills();
    const a = new AbortController();
    const b = new AbortController();
    const combined = AbortSignal.any([a.signal, b.signal]);
    expect(combined.aborted).toBe(false);
    b.abort("second");
    expect(combined.reason).toBe("second");
    const done = new AbortController();
    done.abort("early");
    expect(AbortSignal.any([new AbortController().signal, done.signal]).reason).toBe("early");
  });
});

describe("Promise.withResolvers on an engine without it", () => {
  it("hands out a promise with its own resolve and reject", async () => {
    const promiseStatics = Promise as unknown as { withResolvers?: unknown };
    const native = promiseStatics.withResolvers;
    promiseStatics.withResolvers = undefined;
    try {
      installPolyfills();
      const withResolvers = (
        Promise as unknown as {
          withResolvers: <T>() => {
            promise: Promise<T>;
            resolve: (v: T) => void;
            reject: (r: unknown) => void;
          };
        }
      ).withResolvers;
      const ok = withResolvers<number>();
      ok.resolve(7);
      await expect(ok.promise).resolves.toBe(7);
      const bad = withResolvers<number>();
      bad.reject(new Error("no"));
      await expect(bad.promise).rejects.toThrow("no");
    } finally {
      promiseStatics.withResolvers = native;
    }
  });
});

describe("ArrayBuffer transfers on an engine without them", () => {
  it("copies into a buffer of the asked length, cut or zero-filled", () => {
    const proto = ArrayBuffer.prototype as unknown as {
      transfer?: unknown;
      transferToFixedLength?: unknown;
    };
    const native = { transfer: proto.transfer, fixed: proto.transferToFixedLength };
    proto.transfer = undefined;
    proto.transferToFixedLength = undefined;
    try {
      installPolyfills();
      const source = new Uint8Array([1, 2, 3, 4]).buffer;
      const calls = proto as unknown as {
        transfer: (this: ArrayBuffer, n?: number) => ArrayBuffer;
        transferToFixedLength: (this: ArrayBuffer, n?: number) => ArrayBuffer;
      };
      expect([...new Uint8Array(calls.transferToFixedLength.call(source))]).toEqual([1, 2, 3, 4]);
      expect([...new Uint8Array(calls.transferToFixedLength.call(source, 2))]).toEqual([1, 2]);
      expect([...new Uint8Array(calls.transfer.call(source, 6))]).toEqual([1, 2, 3, 4, 0, 0]);
    } finally {
      proto.transfer = native.transfer;
      proto.transferToFixedLength = native.fixed;
    }
  });
});
