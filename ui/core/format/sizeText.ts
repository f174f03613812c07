const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

/**
 * A submission's size: "<x.x> GB" from 1024³ bytes, "<x.x> MB" from 1024², else whole KB
 * (at least 1); "—" for anything but a finite number.
 */
export function submissionSizeText(bytes: unknown): string {
  if (typeof bytes !== "number" || !Number.isFinite(bytes)) return "—";
  if (bytes >= GB) return `${(bytes / GB).toFixed(1)} GB`;
  if (bytes >= MB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / KB))} KB`;
}
