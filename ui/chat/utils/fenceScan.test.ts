import { describe, expect, it } from "vitest";
import { StreamingSplitter, openFenceAfter, splitStreamingText } from "./fenceScan";

describe("splitStreamingText", () => {
  it.each([
    ["plain paragraphs", "One.\n\nTwo.\n\nThr", ["One.", "Two."], "Thr"],
    [
      "an open fence keeps everything after it in the tail",
      "Intro\n\n```js\nconst a = 1;\n\nconst b",
      ["Intro"],
      "```js\nconst a = 1;\n\nconst b",
    ],
    [
      "a closed fence commits as one block",
      "```\na\n\nb\n```\n\nnext",
      ["```\na\n\nb\n```"],
      "next",
    ],
    [
      "a backtick line with a backtick in its info opens nothing",
      "``` a`b\n\nafter\n\ntail",
      ["``` a`b", "after"],
      "tail",
    ],
    ["a shorter closing run does not close", "````\nx\n```\n\nstill", [], "````\nx\n```\n\nstill"],
    ["a tilde fence closed by tildes", "~~~\nx\n\n~~~~\n\nend", ["~~~\nx\n\n~~~~"], "end"],
    ["blank pieces are not committed", "A\n\n\n\nB", ["A"], "B"],
  ])("%s", (_name, text, committed, tail) => {
    expect(splitStreamingText(text)).toEqual({ committed, tail });
  });

  it("closes a fence only with a blank rest", () => {
    expect(openFenceAfter("```\ncode\n``` not\n")).not.toBeNull();
    expect(openFenceAfter("```\ncode\n    ```\n")).not.toBeNull();
    expect(openFenceAfter("```\ncode\n   ```  \n")).toBeNull();
  });
});

describe("StreamingSplitter", () => {
  it("gives the same split as a full scan while the text grows token by token", () => {
    const text =
      "# Title\n\nPara one [Doc #1].\n\n```\ncode\n\nmore\n```\n\n- item\n- item 2\n\nLast words";
    const splitter = new StreamingSplitter();
    for (let i = 1; i <= text.length; i += 3) {
      const prefix = text.slice(0, i);
      expect(splitter.update(prefix)).toEqual(splitStreamingText(prefix));
    }
  });

  it("starts over when a new, shorter answer begins", () => {
    const splitter = new StreamingSplitter();
    splitter.update("A\n\nB\n\nC");
    expect(splitter.update("X\n\nY")).toEqual({ committed: ["X"], tail: "Y" });
  });
});
