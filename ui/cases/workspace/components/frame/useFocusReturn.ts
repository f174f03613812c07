import { useCallback, useEffect, useLayoutEffect, useRef } from "react";

interface FocusMemory {
  element: HTMLElement | null;
  marker: string | null;
}

function focusedElement(): FocusMemory {
  const active = document.activeElement;
  const element = active instanceof HTMLElement && active !== document.body ? active : null;
  return { element, marker: element?.getAttribute("data-sidecar-focus-return") ?? null };
}

/**
 * Remembers what had focus when the sidecar opened (and its `data-sidecar-focus-return` marker);
 * when a sidecar that was modal closes, focus goes back there, else to the first element with
 * the same marker. Openers call the returned function first, so that a control which hides
 * once the sidecar is open is still remembered.
 */
export function useFocusReturn(open: boolean, modal: boolean) {
  const memory = useRef<FocusMemory | null>(null);
  const wasOpen = useRef(false);
  const wasModal = useRef(false);

  // Before the sidecar's own effects move focus into it.
  useLayoutEffect(() => {
    if (open && !memory.current) memory.current = focusedElement();
  }, [open]);

  // After the closed sidecar has given the rest of the page back (no longer inert).
  useEffect(() => {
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

  return useCallback(() => {
    if (!wasOpen.current) memory.current = focusedElement();
  }, []);
}
