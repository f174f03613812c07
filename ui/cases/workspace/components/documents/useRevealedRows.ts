import { useEffect, useState, type RefObject } from "react";
import { REVEAL_STEP, revealCounts } from "@/cases/workspace/utils/documents/reveal";

/**
 * How many rows each of the keyed lists shows now. A list keeps the number of rows it showed
 * (so a reload or a narrower search rebuilds nothing and moves nothing out of view) and grows by
 * `REVEAL_STEP` rows per animation frame, shared by the lists in order, until every list is
 * whole: a search that opens every folder, or clearing one over a long table, builds the new
 * rows a slice at a time instead of all in one update. With `grow` false the lists keep what
 * they show (at least the first slice) and wait.
 */
export function useRevealedRows(
  lists: readonly { key: string; length: number }[],
  grow = true,
): (key: string) => number {
  const [kept, setKept] = useState<ReadonlyMap<string, number>>(new Map());
  const lengths = lists.map((l) => l.length);
  const keptCounts = lists.map((l) => kept.get(l.key));
  const held = revealCounts(lengths, keptCounts, 0).reduce((sum, n) => sum + n, 0);
  const shown = revealCounts(
    lengths,
    keptCounts,
    grow ? REVEAL_STEP : Math.max(0, REVEAL_STEP - held),
  );
  const signature = lists.map((l, i) => `${l.key}\t${shown[i]}`).join("\n");
  const settled = lists.every((l, i) => (kept.get(l.key) ?? 0) === shown[i]);

  useEffect(() => {
    if (settled) return;
    const frame = requestAnimationFrame(() => {
      const next = new Map<string, number>();
      for (const line of signature.split("\n")) {
        const [key, count] = line.split("\t");
        if (key !== undefined && count !== undefined) next.set(key, Number(count));
      }
      setKept(next);
    });
    return () => cancelAnimationFrame(frame);
  }, [signature, settled]);

  const byKey = new Map(lists.map((l, i) => [l.key, shown[i]]));
  return (key) => byKey.get(key) ?? 0;
}

/**
 * True while `target` is within one viewport height below the visible area (or no
 * IntersectionObserver exists): a list whose end is that near goes on growing.
 */
export function useNearViewport(target: RefObject<Element | null>): boolean {
  const [near, setNear] = useState(true);
  useEffect(() => {
    const element = target.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        const last = entries[entries.length - 1];
        if (last) setNear(last.isIntersecting);
      },
      { rootMargin: "0px 0px 100% 0px" },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [target]);
  return near;
}
