import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import {
  currentPageAt,
  fitToWidthScale,
  nextFitScale,
  PAGE_SCROLL_OFFSET,
  REFIT_WIDTH_DELTA,
  startPage,
  zoomIn,
  zoomOut,
} from "@/pipeline/utils/pdfLayout";
import type { PageSize } from "./usePdfDocument";

/**
 * Scale, fit mode, current page and the set of pages near the viewport of a scrolling PDF
 * column. Fitting, page tracking and resize handling run at most once per animation frame.
 */
export function usePdfLayout(
  columnRef: RefObject<HTMLDivElement | null>,
  sizes: readonly PageSize[],
  citedPage: number | null,
) {
  const [scale, setScale] = useState(1);
  const [fitMode, setFitMode] = useState(true);
  const [currentPage, setCurrentPage] = useState(1);
  const [near, setNear] = useState<ReadonlySet<number>>(new Set());
  const [columnHeight, setColumnHeight] = useState(0);
  // False until a new document's first position is set: no page draws before the jump to the
  // cited page, so the renderer's one worker starts with the pages the reader will see.
  const [placed, setPlaced] = useState(false);
  const pages = useRef(new Map<number, HTMLDivElement>());
  const fittedWidth = useRef<number | null>(null);
  const pendingFirstScroll = useRef<number | null>(null);
  const frames = useRef(new Set<number>());

  const nextFrame = useCallback((callback: () => void) => {
    const id = requestAnimationFrame(() => {
      frames.current.delete(id);
      callback();
    });
    frames.current.add(id);
  }, []);
  useEffect(() => {
    const pending = frames.current;
    return () => pending.forEach((id) => cancelAnimationFrame(id));
  }, []);

  const fit = useCallback(() => {
    const column = columnRef.current;
    if (!column || sizes.length === 0) return;
    fittedWidth.current = column.clientWidth;
    const fitted = fitToWidthScale(column.clientWidth, sizes[0].width);
    setScale((current) => nextFitScale(current, fitted));
  }, [columnRef, sizes]);

  const pageTop = useCallback(
    (pageNumber: number) => {
      const column = columnRef.current;
      const element = pages.current.get(pageNumber);
      if (!column || !element) return null;
      return (
        element.getBoundingClientRect().top - column.getBoundingClientRect().top + column.scrollTop
      );
    },
    [columnRef],
  );

  const goToPage = useCallback(
    (pageNumber: number, smooth = true) => {
      const column = columnRef.current;
      const top = pageTop(pageNumber);
      if (!column || top === null) return;
      const target = Math.max(0, top - PAGE_SCROLL_OFFSET);
      if (typeof column.scrollTo === "function") {
        column.scrollTo({ top: target, behavior: smooth ? "smooth" : "auto" });
      } else {
        column.scrollTop = target;
      }
      setCurrentPage(pageNumber);
    },
    [columnRef, pageTop],
  );

  const flushFirstScroll = useCallback(() => {
    const page = pendingFirstScroll.current;
    if (page === null) return;
    pendingFirstScroll.current = null;
    goToPage(page, false);
  }, [goToPage]);

  // A new document: start at the cited page and fit to width before the pages are first painted,
  // then (once the fitted scale is laid out) place the cited page without animation, once per
  // document. Pages draw only after that, so the renderer starts with the pages the reader sees.
  const [placing, setPlacing] = useState(0);
  useLayoutEffect(() => {
    if (sizes.length === 0) return;
    const start = startPage(citedPage, sizes.length);
    setCurrentPage(start);
    setFitMode(true);
    pendingFirstScroll.current = start > 1 ? start : null;
    setPlaced(false);
    fit();
    setPlacing((n) => n + 1);
    // The cited page is read once per document.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sizes]);
  useLayoutEffect(() => {
    if (placing === 0) return;
    flushFirstScroll();
    setPlaced(true);
  }, [placing, flushFirstScroll]);

  // Column size: refit in fit mode after a width change of 24 px or more; the height sets the
  // near-viewport margin.
  useEffect(() => {
    const column = columnRef.current;
    if (!column || typeof ResizeObserver === "undefined") return;
    let scheduled = false;
    const observer = new ResizeObserver(() => {
      if (scheduled) return;
      scheduled = true;
      nextFrame(() => {
        scheduled = false;
        setColumnHeight(column.clientHeight);
        const last = fittedWidth.current;
        if (fitMode && last !== null && Math.abs(column.clientWidth - last) >= REFIT_WIDTH_DELTA) {
          fit();
        }
      });
    });
    observer.observe(column);
    return () => observer.disconnect();
  }, [columnRef, fitMode, fit, nextFrame]);

  // Near set: pages intersecting the column extended by one column height above and below.
  useEffect(() => {
    const column = columnRef.current;
    if (!column || sizes.length === 0) return;
    if (!placed) {
      setNear(new Set());
      return;
    }
    if (typeof IntersectionObserver === "undefined") {
      setNear(new Set(sizes.map((_, i) => i + 1)));
      return;
    }
    const margin = Math.round(columnHeight || column.clientHeight);
    // The pages near now, from the layout: the observer's first report comes a frame later.
    const view = column.getBoundingClientRect();
    const now = new Set<number>();
    pages.current.forEach((element, page) => {
      const box = element.getBoundingClientRect();
      if (box.bottom >= view.top - margin && box.top <= view.bottom + margin) now.add(page);
    });
    setNear(now);
    const observer = new IntersectionObserver(
      (entries) =>
        setNear((previous) => {
          const next = new Set(previous);
          for (const entry of entries) {
            const page = Number((entry.target as HTMLElement).dataset.pageNumber);
            if (entry.isIntersecting) next.add(page);
            else next.delete(page);
          }
          return next;
        }),
      { root: column, rootMargin: `${margin}px 0px ${margin}px 0px` },
    );
    pages.current.forEach((element) => observer.observe(element));
    return () => observer.disconnect();
  }, [columnRef, sizes, columnHeight, placed]);

  const scrollFrame = useRef(false);
  const onScroll = useCallback(() => {
    if (scrollFrame.current) return;
    scrollFrame.current = true;
    nextFrame(() => {
      scrollFrame.current = false;
      const column = columnRef.current;
      if (!column) return;
      const tops = sizes.map((_, i) => pageTop(i + 1) ?? Number.POSITIVE_INFINITY);
      setCurrentPage(currentPageAt(tops, column.scrollTop, column.clientHeight));
    });
  }, [columnRef, sizes, pageTop, nextFrame]);

  const pageRef = useCallback((pageNumber: number, element: HTMLDivElement | null) => {
    if (element) pages.current.set(pageNumber, element);
    else pages.current.delete(pageNumber);
  }, []);

  return {
    scale,
    fitMode,
    currentPage,
    near,
    pageRef,
    onScroll,
    goToPage,
    zoomIn: () => {
      setFitMode(false);
      setScale(zoomIn);
    },
    zoomOut: () => {
      setFitMode(false);
      setScale(zoomOut);
    },
    fitToWidth: () => {
      setFitMode(true);
      nextFrame(fit);
    },
  };
}
