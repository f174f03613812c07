/** Fit-to-width and zoom arithmetic of the PDF viewer; scales carry two decimals. */

export const MIN_FIT_SCALE = 0.7;
export const MAX_FIT_SCALE = 1.65;
export const MIN_ZOOM = 0.65;
export const MAX_ZOOM = 2.4;
export const ZOOM_STEP = 0.15;
/** A fitted scale closer than this to the current one is not applied. */
export const FIT_TOLERANCE = 0.03;
/** Column width changes smaller than this do not refit. */
export const REFIT_WIDTH_DELTA = 24;
/** Gap between the column's top and a page scrolled to. */
export const PAGE_SCROLL_OFFSET = 14;
/** Where the current page is read: this share down the column's visible height. */
export const CURRENT_PAGE_LINE = 0.35;

export const roundScale = (value: number) => Math.round(value * 100) / 100;

/** The scale that fits page 1 (its width at scale 1) into a column of `columnWidth` pixels. */
export function fitToWidthScale(columnWidth: number, pageWidth: number): number {
  const width = Math.max(300, columnWidth - 36);
  const raw = (width / pageWidth) * 1.11;
  return roundScale(Math.min(MAX_FIT_SCALE, Math.max(MIN_FIT_SCALE, raw)));
}

/** The scale after a fit: the fitted one when it moved far enough, else the current one. */
export function nextFitScale(current: number, fitted: number): number {
  return Math.abs(fitted - current) >= FIT_TOLERANCE ? fitted : current;
}

export const zoomOut = (scale: number) => roundScale(Math.max(MIN_ZOOM, scale - ZOOM_STEP));
export const zoomIn = (scale: number) => roundScale(Math.min(MAX_ZOOM, scale + ZOOM_STEP));

/**
 * The current page: the highest-numbered page whose top (relative to the column's content) is
 * at or above the line 35 % down the visible column. `pageTops[i]` is page i + 1's top.
 */
export function currentPageAt(
  pageTops: readonly number[],
  scrollTop: number,
  visibleHeight: number,
): number {
  const line = scrollTop + visibleHeight * CURRENT_PAGE_LINE;
  let current = 1;
  pageTops.forEach((top, i) => {
    if (top <= line) current = i + 1;
  });
  return current;
}

/** The cited page capped to the document, 1 when there is none. */
export function startPage(citedPage: number | null, pageCount: number): number {
  if (!citedPage || citedPage < 1) return 1;
  return Math.min(citedPage, Math.max(1, pageCount));
}
