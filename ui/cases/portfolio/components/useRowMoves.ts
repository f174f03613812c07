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
    const measure = () => {
      const positions = new Map<string, number>();
      root.querySelectorAll<HTMLElement>("[data-row-id]").forEach((element) => {
        positions.set(element.dataset.rowId ?? "", element.offsetTop);
      });
      return positions;
    };
    const before = previous.current;
    if (before.size === 0) {
      // Nothing can move on the first page shown: read its places once the browser has laid it
      // out, rather than forcing a layout before the first paint.
      const frame = requestAnimationFrame(() => {
        previous.current = measure();
      });
      return () => cancelAnimationFrame(frame);
    }
    const next = measure();
    previous.current = next;
    if (typeof Element.prototype.animate !== "function" || prefersReducedMotion()) return;
    root.querySelectorAll<HTMLElement>("[data-row-id]").forEach((element) => {
      const id = element.dataset.rowId ?? "";
      const from = before.get(id);
      const to = next.get(id);
      if (from === undefined || to === undefined || from === to) return;
      element.animate([{ transform: `translateY(${from - to}px)` }, { transform: "none" }], {
        duration: DURATION_MS,
        easing: "ease-out",
      });
    });
  }, [container, rows]);
}
