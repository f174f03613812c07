import { describe, expect, it } from "vitest";
import { SseReader, type SseBlock } from "./sseReader";

function readAll(pieces: string[]): SseBlock[] {
  const out: SseBlock[] = [];
  const reader = new SseReader((b) => out.push(b));
  for (const piece of pieces) reader.pushText(piece);
  reader.end();
  return out;
}

describe("SseReader", () => {
  it.each([
    ["a separator split between chunks", ["event: a\ndata: 1\n", "\nevent: b\ndata: 2\n\n"]],
    ["one character per chunk", [..."event: a\ndata: 1\n\nevent: b\ndata: 2\n\n"]],
    [
      "a block held over several chunks",
      ["event: a\nda", "ta: ", "1\n\nevent: b\ndata: 2", "\n\n"],
    ],
  ])("reads whole blocks across %s", (_name, pieces) => {
    expect(readAll(pieces)).toEqual([
      { event: "a", data: "1" },
      { event: "b", data: "2" },
    ]);
  });

  it("completes a multi-byte character split across byte chunks", () => {
    const bytes = new TextEncoder().encode("event: t\ndata: 🚧é\n\n");
    const out: SseBlock[] = [];
    const reader = new SseReader((b) => out.push(b));
    for (let i = 0; i < bytes.length; i += 1) reader.push(bytes.slice(i, i + 1));
    expect(out).toEqual([{ event: "t", data: "🚧é" }]);
  });

  it("keeps a carriage return as part of the line and never splits on CR LF", () => {
    expect(readAll(["event: a\r\ndata: 1\r\n\r\n"])).toEqual([]);
    expect(readAll(["event: a\ndata: 1\r\n\n"])).toEqual([{ event: "a", data: "1\r" }]);
  });
});
