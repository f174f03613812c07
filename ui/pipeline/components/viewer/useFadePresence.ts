import { useEffect, useState } from "react";

/** Fade length of the modal viewer's overlay and dialog. */
export const FADE_MS = 120;

/**
 * Keeps a modal mounted while it fades out: `mounted` follows `open` after the fade on closing,
 * `shown` turns on one frame after mounting so the fade-in transition runs.
 */
export function useFadePresence(open: boolean) {
  const [mounted, setMounted] = useState(open);
  const [shown, setShown] = useState(false);

  useEffect(() => {
    if (open) {
      setMounted(true);
      const frame = requestAnimationFrame(() => setShown(true));
      return () => cancelAnimationFrame(frame);
    }
    setShown(false);
    const timer = window.setTimeout(() => setMounted(false), FADE_MS);
    return () => window.clearTimeout(timer);
  }, [open]);

  return { mounted: mounted || open, shown: shown && open };
}
