import { describe, expect, it } from "vitest";
import type { PdfDocument, PdfPage } from "@/pipeline/utils/pdfRenderer";
import { readPageSizes } from "./usePdfDocument";

/** Pages n points wide; page n answers after `delays[n - 1]` ms, or fails when that is null. */
function documentOf(delays: readonly (number | null)[]): PdfDocument {
  const page = (n: number): PdfPage => ({
    getViewport: (scale) => ({
      width: 100 * n * scale,
      height: 792 * scale,
      scale,
      transform: [scale, 0, 0, -scale, 0, 792 * scale],
    }),
    render: () => ({ promise: Promise.resolve(), cancel: () => {} }),
    textItems: async () => [],
  });
  return {
    numPages: delays.length,
    getPage: (n) =>
      new Promise((resolve, reject) => {
        const delay = delays[n - 1];
        if (delay === null) reject(new Error(`page ${n} is damaged`));
        else setTimeout(() => resolve(page(n)), delay);
      }),
    destroy: async () => {},
  };
}

describe("readPageSizes", () => {
  it("lists the sizes in page order when later pages answer first", async () => {
    const sizes = await readPageSizes(documentOf([30, 0, 15, 5]));
    expect(sizes.map((size) => size.width)).toEqual([100, 200, 300, 400]);
    expect(sizes[0]).toEqual({ width: 100, height: 792 });
  });

  it("fails when one page cannot be read", async () => {
    await expect(readPageSizes(documentOf([0, null, 0]))).rejects.toThrow("page 2 is damaged");
  });
});
