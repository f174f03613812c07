import { describe, expect, it } from "vitest";
import { findPassageOnPage, mergeIntoLines, type PageTextItem } from "./findPassage";

/** A US-letter page at scale 1: PDF space (y up) flipped into page space (y down). */
const VIEWPORT = { transform: [1, 0, 0, -1, 0, 792], scale: 1 };

function item(str: string, x: number, baseline: number, width = str.length * 5): PageTextItem {
  return { str, transform: [10, 0, 0, 10, x, baseline], width, height: 10 };
}

/** Words laid out left to right on one baseline, one item per word. */
function line(words: string, baseline: number, x = 72): PageTextItem[] {
  let left = x;
  return words.split(" ").map((word) => {
    const it = item(word, left, baseline);
    left += word.length * 5 + 3;
    return it;
  });
}

describe("findPassageOnPage", () => {
  it("highlights the first occurrence, item by item, as one box per line", () => {
    const items = [
      ...line("The worker fell from the scaffold", 700),
      ...line("on the north side.", 686),
      ...line("Later the worker fell from the ladder", 500),
    ];
    const match = findPassageOnPage(items, VIEWPORT, 3, "worker  FELL from\nthe scaffold on the");
    expect(match).not.toBeNull();
    expect(match!.pageNumber).toBe(3);
    expect(match!.matchedText).toBe("worker fell from the scaffold on the");
    // Page space: baseline 700 → top 792 − 700 − 10 = 82; baseline 686 → 96.
    expect(match!.boxes.map((b) => b.top)).toEqual([82, 96]);
    expect(match!.boxes[0].left).toBe(72 + 3 * 5 + 3);
    expect(match!.boxes[0].height).toBe(10);
  });

  it.each([
    ["no text items", [], "anything at all here"],
    ["whitespace-only items", [item("   ", 10, 10)], "anything at all here"],
    [
      "a passage that is not on the page",
      line("Nothing relevant is written here", 700),
      "scaffold",
    ],
    ["an empty passage", line("Some words", 700), "  "],
  ])("gives no match for %s", (_name, items, passage) => {
    expect(findPassageOnPage(items, VIEWPORT, 1, passage)).toBeNull();
  });

  const words = Array.from({ length: 80 }, (_, i) => `word${String(i).padStart(2, "0")}`);
  const passage = words.join(" "); // 80 × 7 − 1 = 559 characters

  it.each([
    ["its first 260 characters", 260],
    ["its first 140 characters", 140],
  ])("falls back to %s of a long passage", (_name, length) => {
    const onPage = passage.slice(0, length).split(" ");
    // The page holds the prefix and then different words.
    const items = [...line(`${onPage.join(" ")} different ending`, 700)];
    const match = findPassageOnPage(items, VIEWPORT, 1, passage);
    expect(match?.matchedText).toBe(passage.slice(0, length));
  });

  it("highlights just the items of the matched prefix", () => {
    const prefix = passage.slice(0, 140); // "word00 … word19 " (seven characters a word)
    const first = line(passage.slice(0, 160), 700);
    const rest = line("unrelated closing text", 600);
    const match = findPassageOnPage([...first, ...rest], VIEWPORT, 1, passage);
    expect(match?.matchedText).toBe(prefix);
    expect(match?.boxes).toHaveLength(1);
    const coveredRight = match!.boxes[0].left + match!.boxes[0].width;
    const lastCovered = first[19];
    expect(coveredRight).toBe(lastCovered.transform[4] + lastCovered.width);
  });

  it("sizes a box from the item's height when its transform has no vertical extent", () => {
    const flat: PageTextItem = {
      str: "flat text item",
      transform: [1, 0, 0, 0, 10, 700],
      width: 40,
      height: 8,
    };
    const tiny: PageTextItem = {
      str: "tiny glyphs here",
      transform: [1, 0, 0, 0, 10, 600],
      width: 0,
      height: 0,
    };
    expect(findPassageOnPage([flat], VIEWPORT, 1, "flat text")?.boxes[0]).toMatchObject({
      height: 8,
      width: 40,
    });
    expect(findPassageOnPage([tiny], VIEWPORT, 1, "tiny glyphs")?.boxes[0]).toMatchObject({
      height: 10,
      width: 1,
    });
  });
});

describe("mergeIntoLines", () => {
  const box = (left: number, top: number) => ({ left, top, width: 10, height: 10 });
  it.each([
    ["tops 4 units apart merge into one box", 4, [{ left: 0, top: 100, width: 30, height: 14 }]],
    [
      "tops 5 units apart stay two boxes",
      5,
      [
        { left: 0, top: 100, width: 10, height: 10 },
        { left: 20, top: 105, width: 10, height: 10 },
      ],
    ],
  ])("%s", (_name, delta, expected) => {
    expect(mergeIntoLines([box(20, 100 + delta), box(0, 100)])).toEqual(expected);
  });
});
