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

  const FIXTURE =
    ": keep-alive\nevent: status\ndata: {}\n\n\n\nevent: token\ndata: a\ndata: b\nid: 7\n\n" +
    "event\ndata\ndata: x\n\nevent: gap\ndata:\n\nevent: empty\ndata: \n\n" +
    "data: no event\n\nevent: é§🚧\ndata: ünï\n\nevent: last\ndata: cut off";
  const FIXTURE_BLOCKS: SseBlock[] = [
    { event: "status", data: "{}" },
    { event: "token", data: "b" },
    { event: "empty", data: "" },
    { event: "é§🚧", data: "ünï" },
  ];

  it("reads fields line by line: comments, unknown fields, a field without colon or space and blank runs are skipped; the last data line wins", () => {
    expect(readAll([FIXTURE])).toEqual(FIXTURE_BLOCKS);
  });

  it("reads the same blocks wherever the bytes are split in two", () => {
    const bytes = new TextEncoder().encode(FIXTURE);
    for (let at = 0; at <= bytes.length; at += 1) {
      const out: SseBlock[] = [];
      const reader = new SseReader((b) => out.push(b));
      reader.push(bytes.subarray(0, at));
      reader.push(bytes.subarray(at));
      reader.end();
      expect(out, `split at byte ${at}`).toEqual(FIXTURE_BLOCKS);
    }
  });

  it("reads a line held over many pieces once its LF arrives, and starts afresh after end", () => {
    const out: SseBlock[] = [];
    const reader = new SseReader((b) => out.push(b));
    reader.pushText("event: big\ndata: ");
    for (let i = 0; i < 100; i += 1) reader.pushText("x");
    reader.pushText("\n");
    reader.pushText("\nevent: unfinished\ndata: 1\n");
    reader.end();
    reader.pushText("\ndata: 2\n\n");
    expect(out).toEqual([{ event: "big", data: "x".repeat(100) }]);
  });
});
