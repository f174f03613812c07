import { describe, expect, it } from "vitest";
import {
  currentPageAt,
  fitToWidthScale,
  nextFitScale,
  startPage,
  zoomIn,
  zoomOut,
} from "./pdfLayout";

describe("fitToWidthScale", () => {
  it.each([
    ["a wide column clamps to the maximum", 1000, 612, 1.65],
    ["a narrow column clamps to the minimum", 400, 612, 0.7],
    ["a column below 336 px uses 300 px", 200, 300, 1.11],
    ["a mid-size column rounds to two decimals", 700, 612, 1.2],
  ])("%s", (_name, column, page, expected) => {
    expect(fitToWidthScale(column, page)).toBe(expected);
  });
});

describe("nextFitScale", () => {
  it.each([
    [1, 1.02, 1],
    [1, 1.03, 1.03],
    [1.2, 1.17, 1.17],
  ])("from %s a fitted %s gives %s", (current, fitted, expected) => {
    expect(nextFitScale(current, fitted)).toBe(expected);
  });
});

describe("zoom", () => {
  it.each([
    ["in", zoomIn, 1, 1.15],
    ["in at the top", zoomIn, 2.3, 2.4],
    ["out", zoomOut, 1, 0.85],
    ["out at the bottom", zoomOut, 0.7, 0.65],
    ["in keeps two decimals", zoomIn, 0.7, 0.85],
  ])("%s", (_name, zoom, scale, expected) => {
    expect(zoom(scale)).toBe(expected);
  });
});

describe("currentPageAt", () => {
  const tops = [0, 1000, 2000, 3000];
  it.each([
    ["the top of the document", 0, 1],
    ["page 2's top just above the 35 % line", 700, 2],
    ["page 2's top just below the 35 % line", 640, 1],
    ["the end", 2900, 4],
  ])("%s", (_name, scrollTop, expected) => {
    expect(currentPageAt(tops, scrollTop, 1000)).toBe(expected);
  });
});

describe("startPage", () => {
  it.each([
    [null, 5, 1],
    [3, 5, 3],
    [9, 5, 5],
    [0, 5, 1],
  ])("cited %s of %s pages → %s", (cited, count, expected) => {
    expect(startPage(cited, count)).toBe(expected);
  });
});
