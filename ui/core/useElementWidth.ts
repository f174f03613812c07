import { useCallback, useEffect, useState } from "react";

/**
 * Which width to follow: the content box (no padding, as the resize observer reports it) or the
 * padding box (`clientWidth`).
 */
export type WidthBox = "content" | "padding";

export interface ElementWidthOptions {
  /** Nothing is measured while false. Default true. */
  active?: boolean;
  /** Default "content". */
  box?: WidthBox;
}

/**
 * The width in pixels of the element the returned `ref` is attached to, followed as it resizes;
 * 0 before the first measurement. When the ref moves to another element, that element is watched
 * instead and the detached one no longer.
 */
export function useElementWidth<T extends HTMLElement = HTMLElement>({
  active = true,
  box = "content",
}: ElementWidthOptions = {}): { ref: (element: T | null) => void; width: number } {
  const [element, setElement] = useState<T | null>(null);
  const [width, setWidth] = useState(0);
  const ref = useCallback((next: T | null) => setElement(next), []);

  useEffect(() => {
    if (!element || !active) return;
    setWidth(box === "padding" ? element.clientWidth : element.getBoundingClientRect().width);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) {
        setWidth(box === "padding" ? element.clientWidth : entry.contentRect.width);
      }
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, active, box]);

  return { ref, width };
}
