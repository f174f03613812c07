import { collapseWhitespace } from "./citationText";

/** A 2D affine transform [a, b, c, d, e, f] as the PDF renderer gives it. */
export type Transform = readonly number[];

/** The part of a page text item the search reads. */
export interface PageTextItem {
  str: string;
  transform: Transform;
  width: number;
  height: number;
}

/** A rectangle in page coordinates at scale 1 (y grows downwards). */
export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface PageMatch {
  pageNumber: number;
  boxes: Box[];
  matchedText: string;
}

/** The page's viewport at scale 1. */
export interface PageViewportAtScale1 {
  transform: Transform;
  scale: number;
}

/** Longest prefixes tried when the whole passage does not occur on the page. */
export const PREFIX_FALLBACKS = [260, 140];
/** Boxes whose tops are closer than this share one line. */
export const LINE_MERGE_TOLERANCE = 5;

/** Matrix product m1 × m2 of two affine transforms. */
export function multiplyTransforms(m1: Transform, m2: Transform): number[] {
  return [
    m1[0] * m2[0] + m1[2] * m2[1],
    m1[1] * m2[0] + m1[3] * m2[1],
    m1[0] * m2[2] + m1[2] * m2[3],
    m1[1] * m2[2] + m1[3] * m2[3],
    m1[0] * m2[4] + m1[2] * m2[5] + m1[4],
    m1[1] * m2[4] + m1[3] * m2[5] + m1[5],
  ];
}

/** The search candidates: the needle, then its 260- and 140-character prefixes when longer. */
export function searchCandidates(needle: string): string[] {
  const candidates = [needle];
  for (const length of PREFIX_FALLBACKS) {
    if (needle.length > length) candidates.push(needle.slice(0, length));
  }
  return candidates;
}

function itemBox(item: PageTextItem, viewport: PageViewportAtScale1): Box {
  const [, , c, d, e, f] = multiplyTransforms(viewport.transform, item.transform);
  const height = Math.max(6, Math.hypot(c, d) || item.height * viewport.scale || 10);
  const width = Math.max(1, item.width * viewport.scale);
  return { left: e, top: f - height, width, height };
}

function union(a: Box, b: Box): Box {
  const left = Math.min(a.left, b.left);
  const top = Math.min(a.top, b.top);
  const right = Math.max(a.left + a.width, b.left + b.width);
  const bottom = Math.max(a.top + a.height, b.top + b.height);
  return { left, top, width: right - left, height: bottom - top };
}

/** Joins boxes whose tops lie within the tolerance of a line's top into that line. */
export function mergeIntoLines(boxes: readonly Box[]): Box[] {
  const sorted = [...boxes].sort((a, b) => a.top - b.top || a.left - b.left);
  const lines: Box[] = [];
  for (const box of sorted) {
    const at = lines.findIndex((line) => Math.abs(line.top - box.top) < LINE_MERGE_TOLERANCE);
    if (at >= 0) lines[at] = union(lines[at], box);
    else lines.push(box);
  }
  return lines;
}

/**
 * Finds a passage in a page's text items (whitespace-normalised, case-insensitive, items joined
 * by one blank) and gives one highlight box per covered line, in page coordinates at scale 1.
 */
export function findPassageOnPage(
  items: readonly PageTextItem[],
  viewport: PageViewportAtScale1,
  pageNumber: number,
  passage: string,
): PageMatch | null {
  const kept = items.filter((item) => collapseWhitespace(item.str) !== "");
  const needle = collapseWhitespace(passage).toLowerCase();
  if (kept.length === 0 || needle === "") return null;

  let text = "";
  const owners: number[] = [];
  kept.forEach((item, index) => {
    if (index > 0) {
      text += " ";
      owners.push(-1);
    }
    const piece = collapseWhitespace(item.str).toLowerCase();
    text += piece;
    for (let i = 0; i < piece.length; i += 1) owners.push(index);
  });

  for (const candidate of searchCandidates(needle)) {
    const at = text.indexOf(candidate);
    if (at < 0) continue;
    const covered = new Set<number>();
    for (let i = at; i < at + candidate.length; i += 1) {
      if (owners[i] >= 0) covered.add(owners[i]);
    }
    if (covered.size === 0) return null;
    const boxes = [...covered].map((index) => itemBox(kept[index], viewport));
    return { pageNumber, boxes: mergeIntoLines(boxes), matchedText: candidate };
  }
  return null;
}
