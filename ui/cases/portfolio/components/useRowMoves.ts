import { useLayoutEffect, useRef, type RefObject } from "react";

const DURATION_MS = 220;

function prefersReducedMotion(): boolean {
  return (
    typeof window.matchMedia === "function" &&
    window.matchMedia("(prefers-reduced-motion: reduce)").matches
  );
}

/**
 * Slides rows that stay on the page from their old place to their new one after each change of
 * `rows` (sort, filter, group toggle). Rows are found by their `data-row-id`; rows that arrive or
 * leave just appear or go.
 */
export function useRowMoves(container: RefObject<HTMLElement | null>, rows: unknown): void {
  const previous = useRef(new Map<string, number>());
  useLayoutEffect(() => {
    const root = container.current;
    if (!root) return;
    const elements = root.querySelectorAll<HTMLElement>("[data-row-id]");
    const next = new Map<string, number>();
    elements.forEach((element) => next.set(element.dataset.rowId ?? "", element.offsetTop));
    const before = previous.current;
    previous.current = next;
    if (before.size === 0 || typeof Element.prototype.animate !== "function") return;
    if (prefersReducedMotion()) return;
    elements.forEach((element) => {
      const from = before.get(element.dataset.rowId ?? "");
      const to = next.get(element.dataset.rowId ?? "");
      if (from === undefined || to === undefined || from === to) return;
      element.animate([{ transform: `translateY(${from - to}px)` }, { transform: "none" }], {
        duration: DURATION_MS,
        easing: "ease-out",
      });
    });
  }, [container, rows]);
}
