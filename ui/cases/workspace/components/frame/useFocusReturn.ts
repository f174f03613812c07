import { useLayoutEffect, useRef } from "react";

/**
 * Remembers what had focus when the sidecar opened (and its `data-sidecar-focus-return` marker);
 * when a sidecar that was modal closes, focus goes back there, else to the first element with
 * the same marker.
 */
export function useFocusReturn(open: boolean, modal: boolean) {
  const memory = useRef<{ element: HTMLElement | null; marker: string | null } | null>(null);
  const wasOpen = useRef(false);
  const wasModal = useRef(false);

  useLayoutEffect(() => {
    if (open && !wasOpen.current) {
      const active = document.activeElement;
      const element = active instanceof HTMLElement && active !== document.body ? active : null;
      memory.current = {
        element,
        marker: element?.getAttribute("data-sidecar-focus-return") ?? null,
      };
    }
    if (open && modal) wasModal.current = true;
    if (!open && wasOpen.current) {
      const remembered = memory.current;
      if (wasModal.current && remembered) {
        if (remembered.element && document.contains(remembered.element)) {
          remembered.element.focus();
        } else if (remembered.marker) {
          document
            .querySelector<HTMLElement>(
              `[data-sidecar-focus-return="${CSS.escape(remembered.marker)}"]`,
            )
            ?.focus();
        }
      }
      memory.current = null;
      wasModal.current = false;
    }
    wasOpen.current = open;
  }, [open, modal]);
}
