import { useEffect, useState } from "react";

export const NARROW_QUERY = "(max-width: 767px)";

function matches(query: string): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function"
    ? window.matchMedia(query).matches
    : false;
}

/** Whether the window is at most 767 px wide; follows changes. */
export function useNarrowScreen(): boolean {
  const [narrow, setNarrow] = useState(() => matches(NARROW_QUERY));
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const list = window.matchMedia(NARROW_QUERY);
    const update = () => setNarrow(list.matches);
    update();
    list.addEventListener("change", update);
    return () => list.removeEventListener("change", update);
  }, []);
  return narrow;
}
