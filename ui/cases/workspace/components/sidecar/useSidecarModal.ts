import { useEffect, useRef, type RefObject } from "react";
import { focusablesOf, inertOutside } from "@/cases/workspace/utils/focusables";

/**
 * While `modal`: everything outside the sidecar is inert, focus starts on the close button,
 * Escape closes, and Tab / Shift+Tab cycle inside the sidecar.
 */
export function useSidecarModal(
  modal: boolean,
  root: RefObject<HTMLElement | null>,
  closeButton: RefObject<HTMLElement | null>,
  onClose: () => void,
) {
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });

  useEffect(() => {
    const el = root.current;
    if (!modal || !el) return;
    const restore = inertOutside(el);
    closeButton.current?.focus();

    function onKeyDown(event: KeyboardEvent) {
      if (!el) return;
      if (event.key === "Escape") {
        event.preventDefault();
        close.current();
        return;
      }
      if (event.key !== "Tab") return;
      const items = focusablesOf(el);
      if (items.length === 0) {
        event.preventDefault();
        el.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      const inside = active instanceof Node && el.contains(active);
      if (!inside) {
        event.preventDefault();
        (event.shiftKey ? last : first).focus();
      } else if (event.shiftKey && (active === first || active === el)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
      }
    }
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      restore();
    };
  }, [modal, root, closeButton]);
}
